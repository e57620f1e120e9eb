/*
 * Sets a voice's pitch and per-copy phase steps at control rate, and renders one sample of its
 * oscillators. For each of one or three unison copies, oscillator 1 is a classic morphing shape, a
 * spectral table read, or a blend of the two by bank. Oscillator 2 is either mixed in or used as
 * phase modulation. A sub sine an octave down and white noise are then added. renderOscillators
 * uses the steps that updateVoicePitch stores in the voice.
 */
#include "refengine/VoiceOscillators.h"

#include "refengine/Oscillators.h"
#include "refengine/SpectralReader.h"

#include <algorithm>
#include <cmath>

namespace kvref
{
namespace
{
// Oscillator 2 interval above oscillator 1, as an exponent of 2, by `osc2` mode.
// "Dual" and "FM" sit 7 cents above.
constexpr double osc2Exponent[] { 0.07 / 12.0, 1.0, 7.0 / 12.0, 0.07 / 12.0 };

constexpr double unisonSpread = 0.35; // semitones per unit of detune, each side
} // namespace

void updateVoicePitch (Voice& v, const PitchInputs& in) noexcept
{
    // Counts semitones from MIDI note 69 (440 Hz): the glided pitch, plus the pitch envelope, plus
    // modulation scaled to 7 semitones, plus bend.
    const double semitones = ((double) v.pitch - 69.0) + (double) v.pitchZap * in.pitchEnv
                           + 7.0 * in.pitchMod + in.bend;
    v.frequency = std::min (440.0 * std::pow (2.0, semitones / 12.0), maxFrequencyRatio * in.sampleRate);

    const int mode = std::clamp (in.osc2, 0, 3);
    const double ratio = std::pow (2.0, osc2Exponent[mode]);
    for (int j = 0; j < in.copies; ++j)
    {
        // With three copies, j = 0, 1, 2 gives offsets of -d, 0 and +d, where d = detune * 0.35
        // semitones. A single copy gets no offset.
        const double offset = in.copies == 3 ? (j - 1) * (double) in.detune * unisonSpread : 0.0;
        v.osc1Step[j] = std::min (v.frequency * std::pow (2.0, offset / 12.0) / in.sampleRate, maxPhaseStep);
        v.osc2Step[j] = std::min (v.osc1Step[j] * ratio, maxPhaseStep);
    }
}

OscillatorOutput renderOscillators (Voice& v, const OscillatorInputs& in, uint32_t& randomState) noexcept
{
    const bool spectral = in.bank > 0.0f;
    const bool classic = in.bank < 1.0f;
    const bool needOsc2 = in.fm || in.mix != 0.0f; // osc 2 is silent otherwise
    const double morph = in.morph;

    SpectralReadPoint at;
    if (spectral)
    {
        // Position 0..1 spans five frame intervals. Position 0.5 gives q = 2.5, so frames 2 and 3
        // with frac 0.5. Position 1 gives frame0 = 5 and frame1 = 5, so frame1 never passes 5.
        const float q = in.position * 5.0f;
        at.frame0 = (int) q;
        at.frame1 = std::min (at.frame0, 4) + 1;
        at.frameFrac = q - (float) at.frame0;
    }

    const float count = (float) in.copies;
    float mainSum = 0.0f, sideSum = 0.0f;
    for (int j = 0; j < in.copies; ++j)
    {
        double& p1 = v.osc1Phase[j];
        double& p2 = v.osc2Phase[j];
        const double t1 = v.osc1Step[j];
        const double t2 = v.osc2Step[j];

        // Oscillator 2 runs the morph backwards: a sine where oscillator 1 is a saw.
        const float w = needOsc2 ? osc::classicShape (1.0 - morph, p2, t2) : 0.0f;
        const double fmIndex = 4.0 * (double) in.fmAmount * (double) w; // radians

        float spectralValue = 0.0f;
        if (spectral)
        {
            at.level = SpectralTable::bandLevel (t1);
            // In FM, the modulator shifts the read phase by fmIndex radians converted to cycles,
            // so the spectral and classic paths get the same modulation.
            const double offset = in.fm ? fmIndex / osc::twoPi : 0.0;
            const double read = osc::wrap (p1 + offset) * SpectralTable::size;
            at.index = (int) read;
            at.sampleFrac = (float) (read - at.index);
            if (at.index >= SpectralTable::size) // a phase that rounds up to exactly 1
            {
                at.index = 0;
                at.sampleFrac = 0.0f;
            }
            spectralValue = readSpectralFamily (in.family, at);
            if (in.familyFade < 1.0f)
            {
                const float previous = readSpectralFamily (in.previousFamily, at);
                spectralValue = previous + (spectralValue - previous) * in.familyFade;
            }
        }

        float classicValue = 0.0f;
        if (classic)
            classicValue = in.fm ? (float) osc::sinCycles (p1 + fmIndex / osc::twoPi) : osc::classicShape (morph, p1, t1);

        float o;
        if (in.bank >= 1.0f)
            o = spectralValue;
        else if (in.bank == 0.0f)
            o = classicValue;
        else
            o = classicValue + (spectralValue - classicValue) * in.bank;

        // In FM, oscillator 2 only modulates the phase and is not mixed into the output.
        if (! in.fm)
            o = o * (1.0f - in.mix) + w * in.mix;

        p1 = osc::wrap (p1 + t1);
        p2 = osc::wrap (p2 + t2);

        mainSum += o / count;
        // The side signal weights the copies -1, 0 and +1, so the centre copy adds nothing and the
        // outer copies give the stereo difference.
        if (in.copies == 3)
            sideSum += (float) (j - 1) * o * 0.25f / count;
    }

    const float sub = (float) osc::sinCycles (v.subPhase) * in.sub;
    // The sub steps by half the fundamental, one octave down.
    v.subPhase = osc::wrap (v.subPhase + v.frequency / (2.0 * in.sampleRate));
    const float noise = osc::whiteNoise (randomState) * in.noise;

    return { mainSum + sub + noise, sideSum };
}
} // namespace kvref

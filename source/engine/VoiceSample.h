#pragma once
// One sample of one sounding voice, from its envelopes to its place in the stereo sum:
// envelopes and glide, control-rate pitch and filter coefficients (every 16th sample of
// the voice), oscillators, filter, comb, drive and pan. The engine forms the values all
// voices share once per sample in a VoiceFrame (plain numbers, no parameter record), so
// the per-voice work is only what differs between voices. Audio thread; nothing allocates.

#include "engine/Lanes.h"
#include "engine/ModFrame.h"
#include "engine/OscillatorLanes.h"
#include "engine/SpectralTable.h"
#include "engine/StateVariableFilter.h"
#include "engine/VoiceBank.h"
#include "engine/VoiceEnvelopes.h"
#include "engine/VoiceFilter.h"
#include "engine/VoiceNoise.h"
#include "engine/VoiceOscillators.h"
#include "shell/Params.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv
{
// The engine-wide state a voice frame is formed from besides the parameters.
struct VoiceFrameSources
{
    double sampleRate;
    const float* pitchBend; // per channel 1..16, semitones
    float cutoffSmooth;
    float morphSmooth;
    float positionSmooth;
    float bankSmooth;
    int family;
    int previousFamily;
    float familyFade;
    float decayCoeff;
    float pitchDecayCoeff;
    float glideCoeff;
};

struct VoiceFrame
{
    double sampleRate = 48000.0;
    EnvelopeSteps amp;
    EnvelopeSteps filter;
    bool filterAdsr = false;     // the filter envelope runs its own ADSR, else the legacy decay
    float amplitudeScale = 1.0f; // amplitude modulation factor, 0..1.8
    float decayCoeff = 1.0f;
    float pitchDecayCoeff = 1.0f;
    float glideCoeff = 1.0f;

    // Control rate: pitch inputs without the channel's bend, and the cutoff terms.
    PitchInputs pitch;
    const float* pitchBend = nullptr;
    float cutoffSmooth = 1800.0f;
    double toneOctaves = 0.0;     // from the tone macro
    double accentOctaves = 0.0;   // per unit of a voice's accent flag
    double envelopeOctaves = 0.0; // per unit of a voice's filter envelope
    double modOctaves = 0.0;      // from the filter modulation sum
    float damping = 2.0f;         // filter damping k from the resonance

    OscillatorInputs osc;
    FilterSettings filterSettings;
    float comb = 0.0f;      // comb echo amount; 0 skips the comb
    float driveGain = 1.0f; // gain into the drive shaper
    int driveMode = 0;
    int stagesKernel = 36; // the filter / comb / drive kernel of these settings (selectVoiceStages)
    float panSum = 0.0f;

    // The spectral families whose tables `osc` points to (-1: none yet): the pointers are
    // looked up only when the families change.
    int familyFormed = -1;
    int previousFamilyFormed = -1;
};

// std::clamp (x, low, high) bit for bit (not-a-number and signed zeros included) for
// low <= high, written as a maximum and a minimum the compiler forms without branches.
// The bounds pass through an empty statement that hides their values: with them known,
// GCC branches to return the lower bound, whose clamp it then knows, instead.
inline float clampToRange (float x, float low, float high) noexcept
{
    __asm__("" : "+x"(low), "+x"(high));
    const float atLeastLow = x < low ? low : x;
    return high < atLeastLow ? high : atLeastLow;
}

// Picks the kernel of the last stages (filterAndFinishVoiceLanes) for the frame's filter
// settings, comb amount and drive mode, so the per-sample call does not: call it whenever
// one of them is set (formVoiceFrameSettings does).
void selectVoiceStages (VoiceFrame& f) noexcept;

// The fields that follow from the parameters and the sample rate alone. The engine forms
// them when the parameters are formed (on `paramsChanged` and at each control tick), not
// every sample.
inline void formVoiceFrameSettings (VoiceFrame& f, const Params& p, double sampleRate) noexcept
{
    f.sampleRate = sampleRate;
    f.amp = envelopeSteps ({ p.attack, p.decay, p.sustain }, sampleRate);
    f.filterAdsr = p.filterEnvMode == 1;
    if (f.filterAdsr)
        f.filter = envelopeSteps ({ p.filterAttack, p.filterDecay, p.filterSustain }, sampleRate);

    const int copies = p.unison == 3 ? 3 : 1;
    f.pitch = { p.pitchEnv, f.pitch.pitchMod, 0.0f, p.osc2, copies, p.detune, sampleRate };
    f.toneOctaves = 2.5 * (double) p.macroTone;
    f.accentOctaves = 2.0 * (double) p.accent;
    f.envelopeOctaves = (double) p.filterEnv;
    f.damping = resonanceDamping (p.resonance);

    auto& in = f.osc;
    in.mix = p.mix;
    in.sub = p.sub;
    in.noise = p.noise;
    in.copies = copies;
    in.fm = p.osc2 == (int) Osc2Mode::fm;
    in.sampleRate = sampleRate;

    f.filterSettings.filterSelect = p.filterSelect;
    f.filterSettings.filterMode = p.filterMode;
    f.comb = p.comb;
    f.driveMode = p.driveMode;
    selectVoiceStages (f);
}

// The engine's coefficients, which move at control rate: the engine forms them when it
// computes them, not every sample.
inline void formVoiceFrameCoefficients (VoiceFrame& f, float decayCoeff, float pitchDecayCoeff, float glideCoeff) noexcept
{
    f.decayCoeff = decayCoeff;
    f.pitchDecayCoeff = pitchDecayCoeff;
    f.glideCoeff = glideCoeff;
}

// The fields that move every sample and only a control-rate update reads
// (updateVoiceControl): the render forms them only on the samples where a voice is due.
__attribute__ ((always_inline)) inline void formVoiceFrameControl (VoiceFrame& f, const ModFrame& frame,
                                                                   const VoiceFrameSources& s) noexcept
{
    f.pitch.pitchMod = frame.sums[ModFrame::pitch];
    f.pitchBend = s.pitchBend; // the engine's own array, wherever the engine now lies
    f.cutoffSmooth = s.cutoffSmooth;
    f.modOctaves = 3.0 * (double) frame.sums[ModFrame::filter];
}

// The fields that move every sample and the stages read every sample: modulation sums and
// smoothed values, on a frame whose settings and coefficients the two functions above
// formed. Always inlined into the per-sample render: the sources are then read where they
// lie rather than copied.
__attribute__ ((always_inline)) inline void formVoiceFrame (VoiceFrame& f, const Params& p, const ModFrame& frame,
                                                            const VoiceFrameSources& s) noexcept
{
    f.amplitudeScale = clampToRange (1.0f + 0.8f * frame.sums[ModFrame::amplitude], 0.0f, 1.8f);

    const float morphMod = frame.sums[ModFrame::morph] * 0.45f;
    auto& in = f.osc;
    in.morph = clampToRange (morphMod + s.morphSmooth, 0.0f, 1.0f);
    in.position = clampToRange (morphMod + s.positionSmooth, 0.0f, 1.0f);
    in.fmAmount = clampToRange (p.mix + 0.5f * frame.sums[ModFrame::fm] + 0.35f * p.macroBite, 0.0f, 1.0f);
    in.bank = s.bankSmooth;
    if (s.bankSmooth > 0.0f && (s.family != f.familyFormed || s.previousFamily != f.previousFamilyFormed))
    {
        in.family = SpectralTable::data (s.family);
        in.previousFamily = SpectralTable::data (s.previousFamily);
        f.familyFormed = s.family;
        f.previousFamilyFormed = s.previousFamily;
    }
    in.familyFade = s.familyFade;

    f.filterSettings.saturationGain = 1.0f + 2.0f * frame.driveEff;
    f.driveGain = 1.0f + 5.0f * frame.driveEff;
    f.panSum = frame.sums[ModFrame::pan];
}

// A whole frame at once, for callers that form it for one sample.
inline VoiceFrame formVoiceFrame (const Params& p, const ModFrame& frame, const VoiceFrameSources& s) noexcept
{
    VoiceFrame f;
    formVoiceFrameSettings (f, p, s.sampleRate);
    formVoiceFrameCoefficients (f, s.decayCoeff, s.pitchDecayCoeff, s.glideCoeff);
    formVoiceFrame (f, p, frame, s);
    formVoiceFrameControl (f, frame, s);
    return f;
}

inline constexpr int voiceControlInterval = 16;

// A voice's sample in stages, so the engine can run all sounding voices side by side: the
// envelopes, glide and control counters (beginVoiceLanes, then updateVoiceControl for the
// voices due), the oscillators (renderOscillatorLanes), and last filter, comb, drive and pan
// (filterAndFinishVoiceLanes). beginVoiceSample is the first stage for voice i alone,
// control update included (after formControl(), which completes the frame's control-rate
// fields); it returns the gain.
template <typename FormControl>
inline float beginVoiceSample (VoiceBank& bank, int i, const VoiceFrame& f, FormControl&& formControl) noexcept;
// What the first stage tells of the voices it advanced, as bits of the whole bank: the
// voices due a control-rate update in this sample, and those whose amplitude envelope
// ended in it (they complete the sample at gain 0, then return to idle).
struct BeganVoices
{
    uint32_t due = 0;
    uint32_t ended = 0;
};

// The first stage of the voices whose bits are set in `active` (at least one) side by
// side, control updates of the voices due included; gain[i] receives voice i's gain
// (arrays indexed by voice, written for every voice of a group).
BeganVoices beginVoiceLanes (VoiceBank& bank, uint32_t active, const VoiceFrame& f, float* gain) noexcept;
// The last stages of the voices whose bits are set in `active` (at least one), side by
// side, in one pass: filter (`f.filterSettings`, damping `f.damping`), comb, drive and
// pan, as selectVoiceStages chose for the frame. Arrays are indexed by voice, as the
// oscillators leave them (read for every voice of a group, so set all sixteen). Each
// sounding voice's share of the stereo sum is added into sum[0] (left) and sum[1] (right)
// in voice order, as a loop over the voices would add them.
void filterAndFinishVoiceLanes (VoiceBank& bank, uint32_t active, const VoiceFrame& f, const float* main, const float* side,
                                const float* gain, float* sum) noexcept;

// All stages for voice i alone: adds it into sumL / sumR and draws once from `randomState`.
// When the amplitude envelope ends in this sample the voice still completes it at gain 0;
// the caller then returns the voice to idle.
void renderVoiceSample (VoiceBank& bank, int i, const VoiceFrame& f, uint32_t& randomState, float& sumL, float& sumR) noexcept;

// Control rate, every 16th sample of a voice: pitch, phase steps, comb delay, then the
// filter coefficients. Out of line, so the per-sample stage stays small enough to inline.
void updateVoiceControl (VoiceBank& bank, int i, const VoiceFrame& f) noexcept;

// Stores the lanes of the sounding voices; a single voice (a plain float or int) is stored
// as it is.
template <typename V, typename S> KV_LANE_INLINE void storeSounding (S* p, const V& v, unsigned bits) noexcept
{
    if constexpr (std::is_arithmetic_v<V>)
        *p = v;
    else
        lanes::storeActive (p, v, bits);
}

// One envelope of the N voices from `base` advanced a sample; the sounding voices (bits
// set in `bits`) keep what they advance to. Leaves the new stages and levels in `stage`
// and `level`.
template <typename I, typename F>
KV_LANE_INLINE void advanceStoredEnvelopes (VoiceLanes::Envelopes& e, int base, unsigned bits, const EnvelopeSteps& steps, I& stage,
                                            F& level) noexcept
{
    using lanes::load;
    stage = load<I> (e.stage + base);
    if ((lanes::trueBits (stage == (int) Envelope::sustain) & bits) == bits)
    {
        // Every sounding voice holds its sustain, the common case of held notes: the level
        // follows the knob and nothing else moves, as the full step would leave it. The
        // other lanes are idle voices: nothing of theirs is stored, and their gain stays 0
        // (cleared, velocity 0).
        level = F {} + steps.sustain;
        storeSounding (e.level + base, level, bits);
        return;
    }
    level = load<F> (e.level + base);
    I remaining = load<I> (e.releaseSamples + base);
    advanceEnvelopeLanes (stage, level, load<F> (e.releaseStep + base), remaining, steps);
    storeSounding (e.stage + base, stage, bits);
    storeSounding (e.level + base, level, bits);
    storeSounding (e.releaseSamples + base, remaining, bits);
}

// Envelopes, gain, zap, glide and control counters of the N voices from `base`, of which
// those whose bits are set in `bits` sound and keep what they advance to. A voice whose
// envelope ends here still runs this sample at gain 0, so its draw from the shared noise
// generator keeps the order of draws. `began` receives the voices whose control-rate
// update falls on this sample (every 16th of the voice) and those whose envelope ended.
struct BeginVoiceGroup
{
    template <int N>
    static KV_LANE_INLINE void run (int base, unsigned bits, VoiceLanes& L, const VoiceFrame& f, float* gain, BeganVoices* began) noexcept
    {
        using F = typename lanes::Lanes<N>::Floats;
        using I = std::conditional_t<N == 1, int, decltype (F {} < F {})>;
        using lanes::load;

        I stage;
        F level;
        advanceStoredEnvelopes (L.amp, base, bits, f.amp, stage, level);
        lanes::store (gain + base, level * load<F> (L.velocity + base) * f.amplitudeScale);

        F filterValue;
        if (f.filterAdsr)
        {
            I filterStage;
            F filterLevel;
            advanceStoredEnvelopes (L.filter, base, bits, f.filter, filterStage, filterLevel);
            filterValue = filterStage == (int) Envelope::idle ? F {} : filterLevel;
        }
        else
        {
            filterValue = load<F> (L.filterEnvValue + base) * f.decayCoeff;
        }
        storeSounding (L.filterEnvValue + base, filterValue, bits);
        storeSounding (L.pitchZap + base, load<F> (L.pitchZap + base) * f.pitchDecayCoeff, bits);
        const F pitch = load<F> (L.pitch + base);
        storeSounding (L.pitch + base, pitch + (load<F> (L.target + base) - pitch) * f.glideCoeff, bits);

        // Wraps at a multiple of 16 long before the int would overflow on a held drone.
        I counter = load<I> (L.controlCounter + base);
        const I isDue = (counter & (voiceControlInterval - 1)) == 0;
        counter = counter + 1;
        counter = counter == (1 << 30) ? I {} : counter;
        storeSounding (L.controlCounter + base, counter, bits);
        began->due |= (lanes::trueBits (isDue) & bits) << base;
        began->ended |= (lanes::trueBits (stage == (int) Envelope::idle) & bits) << base;
    }
};

template <typename FormControl>
__attribute__ ((always_inline)) inline float beginVoiceSample (VoiceBank& bank, int i, const VoiceFrame& f,
                                                               FormControl&& formControl) noexcept
{
    float gain[VoiceBank::size]; // only [i] is written
    BeganVoices began;
    BeginVoiceGroup::run<1> (i, 1u, bank.lanes(), f, gain, &began);
    if (began.due != 0)
    {
        formControl();
        updateVoiceControl (bank, i, f);
    }
    return gain[i];
}

// renderVoiceSample's stages, always inlined into the engine's render of a voice sounding
// alone; formControl() completes the frame's control-rate fields before an update.
template <typename FormControl>
__attribute__ ((always_inline)) inline void renderOneVoice (VoiceBank& bank, int i, const VoiceFrame& f, uint32_t& randomState, float& sumL,
                                                            float& sumR, FormControl&& formControl) noexcept
{
    // Only element i of each array is read or written.
    float gain[VoiceBank::size], noise[VoiceBank::size], source[VoiceBank::size], side[VoiceBank::size];
    gain[i] = beginVoiceSample (bank, i, f, formControl);
    noise[i] = noiseFromState (xorshift (randomState));
    renderOscillatorLanes (bank.lanes(), 1u << i, f.osc, noise, source, side);
    float sum[2] { sumL, sumR };
    filterAndFinishVoiceLanes (bank, 1u << i, f, source, side, gain, sum);
    sumL = sum[0];
    sumR = sum[1];
}
} // namespace kv

#pragma GCC diagnostic pop

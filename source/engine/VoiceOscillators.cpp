#include "engine/VoiceOscillators.h"

#include "engine/OscillatorLanes.h"
#include "engine/Oscillators.h"

#include <algorithm>
#include <cmath>

namespace kv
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
    const double semitones = ((double) v.pitch - 69.0) + (double) v.pitchZap * in.pitchEnv + 7.0 * in.pitchMod + in.bend;
    v.frequency = std::min (440.0 * std::pow (2.0, semitones / 12.0), maxFrequencyRatio * in.sampleRate);
    v.subStep = v.frequency / (2.0 * in.sampleRate); // an octave below

    const int mode = std::clamp (in.osc2, 0, 3);
    const double ratio = std::pow (2.0, osc2Exponent[mode]);
    for (int j = 0; j < in.copies; ++j)
    {
        const double offset = in.copies == 3 ? (j - 1) * (double) in.detune * unisonSpread : 0.0;
        v.osc1Step[j] = std::min (v.frequency * std::pow (2.0, offset / 12.0) / in.sampleRate, maxPhaseStep);
        v.osc2Step[j] = std::min (v.osc1Step[j] * ratio, maxPhaseStep);
    }
}

OscillatorOutput renderOscillators (Voice& v, const OscillatorInputs& in, uint32_t& randomState) noexcept
{
    const float noise = osc::whiteNoise (randomState);
    Voice* const voice = &v;
    OscillatorOutput out;
    renderOscillatorLanes (&voice, 1, in, &noise, &out);
    return out;
}
} // namespace kv

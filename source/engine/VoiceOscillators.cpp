#include "engine/VoiceOscillators.h"

#include "engine/FastMath.h"

#include "engine/OscillatorLanes.h"
#include "engine/Oscillators.h"
#include "engine/SpectralTable.h"

#include <algorithm>
#include <cmath>

namespace kv
{
namespace
{
// Oscillator 2 interval above oscillator 1, as an exponent of 2, by `osc2` mode.
// "Dual" and "FM" sit 7 cents above.
constexpr double osc2Exponent[] { 0.07 / 12.0, 1.0, 7.0 / 12.0, 0.07 / 12.0 };

// The same intervals as frequency ratios, formed once when the library loads.
const double osc2Ratio[] { std::pow (2.0, osc2Exponent[0]), std::pow (2.0, osc2Exponent[1]), std::pow (2.0, osc2Exponent[2]),
                           std::pow (2.0, osc2Exponent[3]) };

constexpr double unisonSpread = 0.35; // semitones per unit of detune, each side
} // namespace

void updateVoicePitch (VoiceBank& bank, int i, const PitchInputs& in) noexcept
{
    auto& lanes = bank.lanes();
    const double semitones = ((double) lanes.pitch[i] - 69.0) + (double) lanes.pitchZap[i] * in.pitchEnv + 7.0 * in.pitchMod + in.bend;
    const double frequency = std::min (440.0 * fast::exp2 (semitones / 12.0), maxFrequencyRatio * in.sampleRate);
    lanes.frequency[i] = frequency;
    lanes.subStep[i] = frequency / (2.0 * in.sampleRate); // an octave below

    const int mode = std::clamp (in.osc2, 0, 3);
    const double ratio = osc2Ratio[mode];
    // The unison copies sit symmetrically around the note: one power of two serves both.
    double copyRatio[3] { 1.0, 1.0, 1.0 };
    if (in.copies == 3)
    {
        copyRatio[2] = fast::exp2 ((double) in.detune * unisonSpread / 12.0);
        copyRatio[0] = 1.0 / copyRatio[2];
    }
    const double step = frequency / in.sampleRate;
    for (int j = 0; j < in.copies; ++j)
    {
        lanes.osc1Step[j][i] = std::min (step * copyRatio[j], maxPhaseStep);
        lanes.osc2Step[j][i] = std::min (lanes.osc1Step[j][i] * ratio, maxPhaseStep);
        lanes.bandLevel[j][i] = SpectralTable::bandLevel (lanes.osc1Step[j][i]);
    }
}

OscillatorOutput renderOscillators (VoiceBank& bank, int i, const OscillatorInputs& in, uint32_t& randomState) noexcept
{
    float noise[VoiceBank::size], source[VoiceBank::size], side[VoiceBank::size]; // only [i] is read
    noise[i] = osc::whiteNoise (randomState);
    renderOscillatorLanes (bank.lanes(), 1u << i, in, noise, source, side);
    return { source[i], side[i] };
}
} // namespace kv

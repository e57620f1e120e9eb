/*
 * Runs voice i alone through the lane code, as a one-lane group whose mask holds only bit i.
 */
#include "engine/VoiceOscillators.h"

#include "engine/OscillatorLanes.h"
#include "engine/Oscillators.h"
#include "engine/VoiceControl.h"

namespace kv
{
void updateVoicePitch (VoiceBank& bank, int i, const PitchInputs& in) noexcept
{
    control::updatePitch<1> (bank.lanes(), i, 1u, in, (double) in.bend);
}

OscillatorOutput renderOscillators (VoiceBank& bank, int i, const OscillatorInputs& in, uint32_t& randomState) noexcept
{
    float noise[VoiceBank::size], source[VoiceBank::size], side[VoiceBank::size]; // only [i] is read
    // The lanes read noise by voice index, so only slot i gets a draw.
    noise[i] = osc::whiteNoise (randomState);
    renderOscillatorLanes (bank.lanes(), 1u << i, in, noise, source, side);
    return { source[i], side[i] };
}
} // namespace kv

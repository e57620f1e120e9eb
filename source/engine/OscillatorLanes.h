#pragma once
// The oscillators of several voices side by side: each sounding voice is a lane of a
// group of eight or four (engine/Lanes.h). The lanes run the same arithmetic as the
// scalar shapes in Oscillators.h, operation for operation, so the sound does not depend
// on the lane count or the processor. Audio thread; nothing allocates.

#include "engine/Voice.h"
#include "engine/VoiceOscillators.h"

namespace kv
{
// Advances the oscillators of `count` voices by one sample. `noise[i]` is voice i's draw
// from the shared generator (drawn by the caller in voice order); out[i] receives its
// source and side signal.
void renderOscillatorLanes (Voice* const* voices, int count, const OscillatorInputs& in, const float* noise,
                            OscillatorOutput* out) noexcept;
} // namespace kv

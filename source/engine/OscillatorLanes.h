#pragma once
// The oscillators of several voices side by side: each sounding voice is a lane of a
// group of eight or four (engine/Lanes.h), read and written in place in the voice bank's
// lane arrays. The lanes run the same arithmetic as the scalar shapes in Oscillators.h,
// operation for operation, so the sound does not depend on the lane count or the
// processor. Audio thread; nothing allocates.

#include "engine/VoiceBank.h"
#include "engine/VoiceOscillators.h"

#include <cstdint>

namespace kv
{
// Advances the oscillators of the voices whose bits are set in `active` (at least one) by
// one sample. Arrays are indexed by voice: noise[i] is voice i's draw from the shared
// generator (drawn by the caller in voice order; read for every voice of a group, so set
// all sixteen); source[i] and side[i] receive its source and unison side signal.
void renderOscillatorLanes (VoiceLanes& lanes, uint32_t active, const OscillatorInputs& in, const float* noise, float* source,
                            float* side) noexcept;
} // namespace kv

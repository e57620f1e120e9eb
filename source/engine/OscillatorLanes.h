#pragma once
// The oscillators of several voices side by side: each sounding voice is a lane of a
// vector of eight (two AVX2 registers per eight doubles, four SSE2 registers on older
// processors, chosen when the library loads). The lanes run the same arithmetic as the
// scalar shapes in Oscillators.h, operation for operation, so the sound does not depend
// on the lane count or the processor. Audio thread; nothing allocates.

#include "engine/Voice.h"
#include "engine/VoiceOscillators.h"

namespace kv
{
inline constexpr int oscillatorLanes = 8;

// Advances the oscillators of `count` voices by one sample. `noise[i]` is voice i's draw
// from the shared generator (drawn by the caller in voice order); out[i] receives its
// source and side signal.
void renderOscillatorLanes (Voice* const* voices, int count, const OscillatorInputs& in, const float* noise,
                            OscillatorOutput* out) noexcept;
} // namespace kv

#pragma once
// The voice's last two shaping stages: the comb resonator tuned to the note's period and
// the drive shaper. Pure per-sample functions on a voice's own state; audio-safe.

#include "engine/Tanh.h"
#include "engine/Voice.h"

#include <algorithm>
#include <cmath>

namespace kv
{
enum class DriveShape
{
    soft = 0,
    hard = 1,
    fold = 2
};

// "Soft" tanh, "Hard" clip at +-1, "Fold" a triangle fold; any other mode shapes softly.
inline float shapeDrive (float y, int mode) noexcept
{
    constexpr float pi = 3.14159265358979f;
    switch (mode)
    {
        case (int) DriveShape::hard: return std::clamp (y, -1.0f, 1.0f);
        case (int) DriveShape::fold: return (2.0f / pi) * std::asin (std::sin (pi * y / 2.0f));
        default: return tanhFast (y);
    }
}

// Comb delay in whole samples: one period of the oscillator, within the ring.
inline int combDelay (double sampleRate, double frequency) noexcept
{
    return (int) std::clamp (sampleRate / frequency, 2.0, 2046.0);
}

// Feeds y into a voice's comb ring (Voice::combLength samples, written at `write`) and
// returns y plus the delayed, softly limited echo.
inline float runComb (float* ring, uint64_t& write, float y, float amount, int delay) noexcept
{
    constexpr uint64_t mask = Voice::combLength - 1;
    const float z = ring[(write - (uint64_t) delay) & mask];
    ring[write & mask] = tanhFast (0.62f * z + y);
    write = (write + 1) & mask;
    return y + amount * z;
}
} // namespace kv

#pragma once
// The two global LFOs: rate from the clock mode, phase 0..1 in double, sine,
// triangle or sample-and-hold output. A new hold value is drawn from the LFO's own
// xorshift generator each time the phase wraps, never by the host phase lock.

#include "engine/FastMath.h"
#include "engine/Xorshift.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kv
{
// Cycles per quarter note for the sync divisions "4 beats" .. "1/4 beat".
inline constexpr double lfoCyclesPerQuarter[] = { 0.25, 0.5, 1.0, 2.0, 4.0 };

enum LfoShape
{
    lfoSine = 0,
    lfoTriangle = 1,
    lfoSampleHold = 2
};

inline double lfoDivision (int index) noexcept
{
    return lfoCyclesPerQuarter[std::clamp (index, 0, 4)];
}

// Advances the phase by one sample of `step` cycles (the rate over the sample rate);
// on a wrap draws the next hold value in -1..+1.
inline void advanceLfo (double& phase, float& hold, uint32_t& random, double step) noexcept
{
    phase += step;
    if (phase >= 1.0)
    {
        phase -= std::floor (phase);
        hold = (float) ((double) xorshift (random) * (1.0 / 2147483648.0) - 1.0);
    }
}

inline float lfoValue (int shape, double phase, float hold) noexcept
{
    switch (shape)
    {
        case lfoSine: return (float) fast::sinTurns (phase);
        case lfoTriangle: return (float) (1.0 - 4.0 * std::abs (phase - 0.5));
        default: return hold;
    }
}
} // namespace kv

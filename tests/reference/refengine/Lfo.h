#pragma once
// The two global LFOs: rate from the clock mode, phase 0..1 in double, sine,
// triangle or sample-and-hold output. A new hold value is drawn from the LFO's own
// xorshift generator each time the phase wraps, never by the host phase lock.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvref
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

// One xorshift step (13, 17, 5) on 32 bits.
inline uint32_t xorshift (uint32_t& r) noexcept
{
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return r;
}

// Advances the phase by one sample; on a wrap draws the next hold value in -1..+1.
inline void advanceLfo (double& phase, float& hold, uint32_t& random, double rateHz, double sampleRate) noexcept
{
    phase += rateHz / sampleRate;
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
        case lfoSine: return (float) std::sin (6.283185307179586 * phase);
        case lfoTriangle: return (float) (1.0 - 4.0 * std::abs (phase - 0.5));
        default: return hold;
    }
}
} // namespace kvref

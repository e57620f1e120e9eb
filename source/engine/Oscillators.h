#pragma once
// The classic oscillator shape: a band-limited saw that morphs through a square into a
// sine. The saw and square edges carry a two-sample polynomial step correction, so the
// shape stays clean up to the highest pitches a voice plays. Pure functions, audio-safe.

#include <cmath>
#include <cstdint>

namespace kv::osc
{
inline constexpr double twoPi = 6.283185307179586;

inline double wrap (double phase) noexcept { return phase - std::floor (phase); }

// Polynomial correction of a unit step at phase 0, for phase u and step t (cycles).
inline double blep (double u, double t) noexcept
{
    if (u < t)
    {
        const double v = u / t;
        return 2.0 * v - v * v - 1.0;
    }
    if (u > 1.0 - t)
    {
        const double v = (u - 1.0) / t;
        return v * v + 2.0 * v + 1.0;
    }
    return 0.0;
}

// Shape x: 0 saw, 0.5 square, 1 sine; phase p and step t in cycles.
inline float classicShape (double x, double p, double t) noexcept
{
    if (x >= 1.0)
        return (float) std::sin (twoPi * p);
    const double square = (p < 0.5 ? 1.0 : -1.0) + blep (p, t) - blep (wrap (p + 0.5), t);
    if (x < 0.5)
    {
        const double saw = (2.0 * p - 1.0) - blep (p, t);
        return (float) (saw + 2.0 * x * (square - saw));
    }
    return (float) (square + 2.0 * (x - 0.5) * (std::sin (twoPi * p) - square));
}

// One xorshift step of a shared 32-bit generator; returns white noise in -1..+1.
inline float whiteNoise (uint32_t& state) noexcept
{
    uint32_t r = state;
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    state = r;
    return (float) ((double) r * (1.0 / 2147483648.0) - 1.0);
}
} // namespace kv::osc

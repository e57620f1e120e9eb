#pragma once
// The classic oscillator shape: a band-limited saw that morphs through a square into a
// sine. The saw and square edges carry a two-sample polynomial step correction, so the
// shape stays clean up to the highest pitches a voice plays. Pure functions, audio-safe.

#include <cmath>
#include <cstdint>

namespace kvref::osc
{
inline constexpr double twoPi = 6.283185307179586;

inline double wrap (double phase) noexcept { return phase - std::floor (phase); }

// sin(2 pi p) for a phase in cycles: folded to a quarter wave, then a Taylor polynomial
// to the 17th power, good to about 1e-12 (far below float resolution) and several times
// cheaper than the library sine.
inline double sinCycles (double p) noexcept
{
    double x = p - std::nearbyint (p); // -0.5 .. 0.5
    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;
    const double t = twoPi * x; // -pi/2 .. pi/2
    const double t2 = t * t;
    double r = 1.0 / 355687428096000.0;           // 1/17!
    r = r * t2 - 1.0 / 1307674368000.0;            // 1/15!
    r = r * t2 + 1.0 / 6227020800.0;               // 1/13!
    r = r * t2 - 1.0 / 39916800.0;                 // 1/11!
    r = r * t2 + 1.0 / 362880.0;                   // 1/9!
    r = r * t2 - 1.0 / 5040.0;
    r = r * t2 + 1.0 / 120.0;
    r = r * t2 - 1.0 / 6.0;
    return t + t * t2 * r;
}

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
        return (float) sinCycles (p);
    const double square = (p < 0.5 ? 1.0 : -1.0) + blep (p, t) - blep (wrap (p + 0.5), t);
    if (x < 0.5)
    {
        const double saw = (2.0 * p - 1.0) - blep (p, t);
        return (float) (saw + 2.0 * x * (square - saw));
    }
    return (float) (square + 2.0 * (x - 0.5) * (sinCycles (p) - square));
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
} // namespace kvref::osc

#pragma once
// The classic oscillator shape: a band-limited saw that morphs through a square into a
// sine. The saw and square edges carry a two-sample polynomial step correction, so the
// shape stays clean up to the highest pitches a voice plays. Pure functions, audio-safe.
//
// Each function is written once for a plain double and for several voices side by side
// (engine/Lanes.h): selects instead of branches, the same operations in the same order,
// so a voice sounds the same whichever way it is rendered.

#include "engine/Lanes.h"
#include "engine/Xorshift.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv::osc
{
using lanes::constant;
using lanes::toFloat;

inline constexpr double twoPi = 6.283185307179586;

// Nearest integer, ties to even, as std::nearbyint gives in the default rounding mode,
// for |x| < 2^51: adding 1.5 * 2^52 leaves no fraction bits, so the add itself rounds.
// Inline arithmetic instead of a library call in the per-sample paths.
template <typename T> KV_LANE_INLINE T roundNearest (T x) noexcept
{
    constexpr double shifter = 6755399441055744.0;
    return (x + shifter) - shifter;
}

// std::floor exactly, for |x| < 2^51.
template <typename T> KV_LANE_INLINE T floorExact (T x) noexcept
{
    const T r = roundNearest (x);
    return r > x ? r - 1.0 : r;
}

// A phase in cycles back into 0..1.
template <typename T> KV_LANE_INLINE T wrap (T phase) noexcept
{
    return phase - floorExact (phase);
}

// sin(2 pi p) for a phase in cycles: folded to a quarter wave, then a Taylor polynomial
// to the 17th power, good to about 1e-12 (far below float resolution) and several times
// cheaper than the library sine.
template <typename T> KV_LANE_INLINE T sinCycles (T p) noexcept
{
    T x = p - roundNearest (p); // -0.5 .. 0.5
    x = x > 0.25 ? 0.5 - x : (x < -0.25 ? -0.5 - x : x);
    const T t = twoPi * x; // -pi/2 .. pi/2
    const T t2 = t * t;
    T r = constant<T> (1.0 / 355687428096000.0); // 1/17!
    r = r * t2 - 1.0 / 1307674368000.0;          // 1/15!
    r = r * t2 + 1.0 / 6227020800.0;             // 1/13!
    r = r * t2 - 1.0 / 39916800.0;               // 1/11!
    r = r * t2 + 1.0 / 362880.0;                 // 1/9!
    r = r * t2 - 1.0 / 5040.0;
    r = r * t2 + 1.0 / 120.0;
    r = r * t2 - 1.0 / 6.0;
    return t + t * t2 * r;
}

// Polynomial correction of a unit step at phase 0, for phase u and step t (cycles);
// tInverse is 1 / t, formed once per sample for both edges of the shape on several
// voices at once, where a multiply costs a fraction of a division.
template <typename T> KV_LANE_INLINE T blep (T u, T t, [[maybe_unused]] T tInverse) noexcept
{
    if constexpr (std::is_floating_point_v<T>)
    {
        // One voice: only the side of the edge the phase is on, and the reciprocal only
        // there (rounded just as the shared one, so the result is the same).
        if (u < t)
        {
            const T a = u * (1.0 / t);
            return 2.0 * a - a * a - 1.0;
        }
        if (u > 1.0 - t)
        {
            const T b = (u - 1.0) * (1.0 / t);
            return b * b + 2.0 * b + 1.0;
        }
        return 0.0;
    }
    else
    {
        const T a = u * tInverse;
        const T b = (u - 1.0) * tInverse;
        const T rising = 2.0 * a - a * a - 1.0;
        const T falling = b * b + 2.0 * b + 1.0;
        return u < t ? rising : (u > 1.0 - t ? falling : constant<T> (0.0));
    }
}

// Shape x: 0 saw, 0.5 square, 1 sine; phase p and step t in cycles.
template <typename T> KV_LANE_INLINE auto classicShape (double x, T p, T t) noexcept
{
    if (x >= 1.0)
        return toFloat (sinCycles (p));
    T tInverse {};
    if constexpr (! std::is_floating_point_v<T>)
        tInverse = 1.0 / t;
    const T edge = blep (p, t, tInverse);
    const T square = (p < 0.5 ? constant<T> (1.0) : constant<T> (-1.0)) + edge - blep (wrap (p + 0.5), t, tInverse);
    if (x < 0.5)
    {
        const T saw = (2.0 * p - 1.0) - edge;
        return toFloat (saw + 2.0 * x * (square - saw));
    }
    return toFloat (square + 2.0 * (x - 0.5) * (sinCycles (p) - square));
}

// One step of the shared generator as white noise in -1..+1.
inline float whiteNoise (uint32_t& state) noexcept
{
    return (float) ((double) xorshift (state) * (1.0 / 2147483648.0) - 1.0);
}
} // namespace kv::osc

#pragma GCC diagnostic pop

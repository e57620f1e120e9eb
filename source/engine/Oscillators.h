#pragma once
// The classic oscillator shape: a band-limited saw that morphs through a square into a
// sine. The saw and square edges carry a two-sample polynomial step correction, so the
// shape stays clean up to the highest pitches a voice plays. Pure functions, audio-safe.
//
// Each function is written once for a plain number and for several voices side by side
// (engine/Lanes.h): selects instead of branches, the same operations in the same order,
// so a voice sounds the same whichever way it is rendered. Phases and steps accumulate in
// double (no drift over minutes of a held note); the shape itself is formed in float,
// which fills a vector register with twice the voices.

#include "engine/Lanes.h"
#include "engine/Xorshift.h"

#include <cmath>
#include <cstdint>
#include <immintrin.h> // declares the rounding builtins for code built for AVX2
#include <type_traits>
#include <utility>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv::osc
{
using lanes::toDouble;
using lanes::toFloat;

inline constexpr double twoPi = 6.283185307179586;

// The number type of one lane: double or float.
template <typename T> using Element = decltype (lanes::get (std::declval<T>(), 0));

// Every lane set to x.
template <typename T> KV_LANE_INLINE T splat (Element<T> x) noexcept
{
    return T {} + x;
}

// The functions below that round take `rounding`: true only in code built for AVX2,
// which has an instruction that rounds a number or a register of lanes to a whole number
// in any direction. It then takes the place of a pair of conversions or of an add and a
// subtract, with the same result (only the sign of a zero may differ, which no sum hears).
// Without it, the arithmetic below, which runs on any processor.
namespace rounded
{
enum Direction
{
    nearest = 0x08, // ties to even; the flags ask for no inexact exception, as the arithmetic raises none
    down = 0x09,
    towardZero = 0x0b
};

// x rounded by the instruction: one number, or a register (four doubles or four or eight
// floats) at a time; eight doubles take two.
template <Direction direction, typename T> KV_LANE_INLINE T whole (T x) noexcept
{
    if constexpr (std::is_floating_point_v<T>)
    {
        // Built for AVX2, GCC turns these into the one instruction (ties to even in the
        // default rounding mode, as the arithmetic).
        constexpr bool single = std::is_same_v<T, float>;
        if constexpr (direction == nearest)
            return single ? __builtin_nearbyintf (x) : __builtin_nearbyint (x);
        else if constexpr (direction == down)
            return single ? __builtin_floorf (x) : __builtin_floor (x);
        else
            return single ? __builtin_truncf (x) : __builtin_trunc (x);
    }
    else if constexpr (sizeof (T) == 8 * sizeof (double))
    {
        // Halves parted and joined by copies, which GCC keeps in the two registers that
        // hold the vector; a shuffle or lanes taken one by one would go through memory.
        lanes::Lanes<4>::Doubles halves[2];
        __builtin_memcpy (halves, &x, sizeof x);
        for (auto& half : halves)
            half = __builtin_ia32_roundpd256 (half, direction);
        __builtin_memcpy (&x, halves, sizeof x);
        return x;
    }
    else if constexpr (std::is_same_v<Element<T>, double>)
    {
        static_assert (sizeof (T) == 4 * sizeof (double));
        return __builtin_ia32_roundpd256 (x, direction);
    }
    else if constexpr (sizeof (T) == 8 * sizeof (float))
        return __builtin_ia32_roundps256 (x, direction);
    else
    {
        static_assert (sizeof (T) == 4 * sizeof (float));
        return __builtin_ia32_roundps (x, direction);
    }
}
} // namespace rounded

// Nearest integer, ties to even, as std::nearbyint gives in the default rounding mode,
// for |x| < 2^51 (double) or 2^22 (float): adding 1.5 * 2^52 (2^23) leaves no fraction
// bits, so the add itself rounds. Inline arithmetic instead of a library call in the
// per-sample paths.
template <bool rounding = false, typename T> KV_LANE_INLINE T roundNearest (T x) noexcept
{
    if constexpr (rounding)
        return rounded::whole<rounded::nearest> (x);
    constexpr Element<T> shifter = std::is_same_v<Element<T>, float> ? 12582912.0f : 6755399441055744.0;
    return (x + shifter) - shifter;
}

// std::floor exactly, in the same range.
template <bool rounding = false, typename T> KV_LANE_INLINE T floorExact (T x) noexcept
{
    if constexpr (rounding)
        return rounded::whole<rounded::down> (x);
    const T r = roundNearest (x);
    return r > x ? r - Element<T> (1) : r;
}

// A phase in cycles back into 0..1.
template <bool rounding = false, typename T> KV_LANE_INLINE T wrap (T phase) noexcept
{
    return phase - floorExact<rounding> (phase);
}

// Phase p (0..1) moved on by step t (0..1) and wrapped: the same as wrap (p + t), by a
// truncation, which costs no compare on a vector wider than one register.
template <bool rounding = false, typename T> KV_LANE_INLINE T advance (T p, T t) noexcept
{
    const T q = p + t;
    if constexpr (rounding)
        return q - rounded::whole<rounded::towardZero> (q);
    return q - toDouble (lanes::truncate (q));
}

// A phase in cycles as float, -0.5..0.5: its signed distance from the nearest whole
// cycle, taken in double and rounded once, so the float keeps its full resolution next
// to the edge at 0, where the step correction divides by the step.
template <bool rounding = false, typename T> KV_LANE_INLINE auto centred (T phase) noexcept
{
    return toFloat (phase - roundNearest<rounding> (phase));
}

// sin(2 pi x) for x in -0.5..0.5: folded to a quarter wave, then an odd polynomial. In
// double, the Taylor series to the 17th power, good to about 1e-12; in float, a
// near-minimax polynomial of the 9th degree in x, good to about 3e-9 (below float
// resolution). Several times cheaper than the library sine.
template <typename T> KV_LANE_INLINE T sinCentred (T x) noexcept
{
    using S = Element<T>;
    x = x > S (0.25) ? S (0.5) - x : (x < S (-0.25) ? S (-0.5) - x : x);
    if constexpr (std::is_same_v<S, float>)
    {
        const T x2 = x * x;
        T r = splat<T> (39.53670606802683f);
        r = r * x2 - 76.54978229392309f;
        r = r * x2 + 81.60100407327693f;
        r = r * x2 - 41.34165503141653f;
        r = r * x2 + 6.283185160089479f;
        return x * r;
    }
    else
    {
        const T t = twoPi * x; // -pi/2 .. pi/2
        const T t2 = t * t;
        T r = splat<T> (1.0 / 355687428096000.0); // 1/17!
        r = r * t2 - 1.0 / 1307674368000.0;       // 1/15!
        r = r * t2 + 1.0 / 6227020800.0;          // 1/13!
        r = r * t2 - 1.0 / 39916800.0;            // 1/11!
        r = r * t2 + 1.0 / 362880.0;              // 1/9!
        r = r * t2 - 1.0 / 5040.0;
        r = r * t2 + 1.0 / 120.0;
        r = r * t2 - 1.0 / 6.0;
        return t + t * t2 * r;
    }
}

// sin(2 pi p) for any phase in cycles.
template <bool rounding = false, typename T> KV_LANE_INLINE T sinCycles (T p) noexcept
{
    return sinCentred (p - roundNearest<rounding> (p));
}

// |x|; on a vector by clearing the sign bit, one operation instead of a compare and a select.
template <typename F> KV_LANE_INLINE F magnitude (F x) noexcept
{
    if constexpr (std::is_floating_point_v<F>)
        return x < 0.0f ? -x : x;
    else
    {
        using Bits = decltype (x < x);
        return (F) ((Bits) x & (Bits {} + 0x7fffffff));
    }
}

// Polynomial correction of a unit step, for the phase's signed distance d from the edge
// (cycles) and the inverse of the step: -(1 - a)^2 just after the edge, (1 + a)^2 just
// before it, with a = d / step, and nothing a step or more away.
template <typename F> KV_LANE_INLINE F blep (F d, F tInverse) noexcept
{
    const F a = d * tInverse;
    if constexpr (std::is_floating_point_v<F>)
    {
        // One voice: most samples are a step or more from the edge, and cost one test.
        if (a <= -1.0f || a >= 1.0f)
            return 0.0f;
    }
    const F inside = 1.0f - magnitude (a);
    const F m = inside > 0.0f ? inside : F {};
    const F m2 = m * m;
    return d < 0.0f ? m2 : F {} - m2; // +0 away from the edge, as one voice gives
}

// A shape setting x: 0 saw, 0.5 square, 1 sine. Given as the number itself, or placed
// once (MorphPoint) for many phases that share it: the two shapes it blends and the
// weight of the second.
struct MorphPoint
{
    enum Span
    {
        sawToSquare,
        squareToSine,
        sine // x >= 1
    };
    Span span = sawToSquare;
    float weight = 0.0f;
};

inline bool isSine (double x) noexcept
{
    return x >= 1.0;
}
inline bool isSine (MorphPoint m) noexcept
{
    return m.span == MorphPoint::sine;
}
inline bool towardSquare (double x) noexcept
{
    return x < 0.5;
}
inline bool towardSquare (MorphPoint m) noexcept
{
    return m.span == MorphPoint::sawToSquare;
}
// The weight of the second shape; a number forms it only on the side it lies.
inline float squareWeight (double x) noexcept
{
    return 2.0f * (float) x;
}
inline float sineWeight (double x) noexcept
{
    return 2.0f * (float) (x - 0.5);
}
inline float squareWeight (MorphPoint m) noexcept
{
    return m.weight;
}
inline float sineWeight (MorphPoint m) noexcept
{
    return m.weight;
}

inline MorphPoint morphPoint (double x) noexcept
{
    if (isSine (x))
        return { MorphPoint::sine, 0.0f };
    if (towardSquare (x))
        return { MorphPoint::sawToSquare, squareWeight (x) };
    return { MorphPoint::squareToSine, sineWeight (x) };
}

// The inverse of a phase step t (cycles, double) in float, by which the edges' correction
// divides: the voices keep it beside their steps, formed when the steps are.
template <typename T> KV_LANE_INLINE auto stepInverse (T t) noexcept
{
    return 1.0f / toFloat (t);
}

// Shape x (a number or a MorphPoint); phase p (0..1) in cycles, as double, and the inverse
// of its step as stepInverse forms it. The shape is formed in float.
template <bool rounding = false, typename X, typename T, typename F> KV_LANE_INLINE F classicShapeOfInverse (X x, T p, F tInverse) noexcept
{
    static_assert (std::is_same_v<F, decltype (toFloat (p))>);
    const F fromZero = centred<rounding> (p); // from the edge at 0; the sine's phase
    if (isSine (x))
        return sinCentred (fromZero);
    const F fromHalf = toFloat (p - 0.5); // from the square's edge at 0.5, exact in double
    const F edge = blep (fromZero, tInverse);
    const F square = (fromHalf < 0.0f ? splat<F> (1.0f) : splat<F> (-1.0f)) + edge - blep (fromHalf, tInverse);
    if (towardSquare (x))
    {
        const F saw = 2.0f * fromHalf - edge;
        return saw + squareWeight (x) * (square - saw);
    }
    return square + sineWeight (x) * (sinCentred (fromZero) - square);
}

// The same shape from phase p and step t, both in cycles and double.
template <bool rounding = false, typename X, typename T> KV_LANE_INLINE auto classicShape (X x, T p, T t) noexcept
{
    return classicShapeOfInverse<rounding> (x, p, stepInverse (t));
}

// One step of the shared generator as white noise in -1..+1.
inline float whiteNoise (uint32_t& state) noexcept
{
    return (float) ((double) xorshift (state) * (1.0 / 2147483648.0) - 1.0);
}
} // namespace kv::osc

#pragma GCC diagnostic pop

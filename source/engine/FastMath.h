#pragma once
// exp, sin and tan for the per-sample paths, in double precision without library calls:
// range reduction plus a Taylor polynomial long enough to reach the last double bits,
// so a float result rounded from them matches the library's almost always bit for bit.
// Inline and branch-light, so the compiler keeps them in registers (and in vector
// lanes where the caller runs several channels at once).

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kv::fast
{
// Whole part and nearest whole number as doubles, for |x| < 2^52; anything larger or not
// a number gives 0, so the conversion to an integer is always defined.
inline double truncated (double x) noexcept
{
    return std::abs (x) < 4.0e15 ? (double) (int64_t) x : 0.0;
}

inline double roundNearest (double x) noexcept
{
    return truncated (x + (x >= 0.0 ? 0.5 : -0.5));
}

namespace detail
{
// The series of e^r to r^13 (error below 2e-16 relative for |r| <= ln2 / 2). T is double
// or a vector of doubles: one series for single values and for lanes, so every lane
// matches the single value bit for bit.
template <typename T> __attribute__ ((always_inline)) inline T expSeries (T r) noexcept
{
    T p = T {} + 1.0 / 6227020800.0; // 1/13!
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    return p * r + 1.0;
}

// sin x for |x| <= pi / 2 by its series to x^21 (error below 3e-16); T as for expSeries.
template <typename T> __attribute__ ((always_inline)) inline T sinSeries (T x) noexcept
{
    const T x2 = x * x;
    T p = T {} - 1.0 / 51090942171709440000.0; // -1/21!
    p = p * x2 + 1.0 / 121645100408832000.0;
    p = p * x2 - 1.0 / 355687428096000.0;
    p = p * x2 + 1.0 / 1307674368000.0;
    p = p * x2 - 1.0 / 6227020800.0;
    p = p * x2 + 1.0 / 39916800.0;
    p = p * x2 - 1.0 / 362880.0;
    p = p * x2 + 1.0 / 5040.0;
    p = p * x2 - 1.0 / 120.0;
    p = p * x2 + 1.0 / 6.0;
    return x - x * x2 * p;
}

// sin(2 pi r) for -1 < r < 1: r folded to a quarter turn around 0 or 1/2, then the series.
template <typename T> __attribute__ ((always_inline)) inline T sinOfFraction (T r) noexcept
{
    r = r > 0.5 ? r - 1.0 : (r < -0.5 ? r + 1.0 : r);
    r = r > 0.25 ? 0.5 - r : (r < -0.25 ? -0.5 - r : r); // sin(pi - x) = sin x
    return sinSeries (6.283185307179586 * r);
}

// e^r times 2^k, placed straight into the exponent bits.
inline double expReduced (double r, double k) noexcept
{
    const uint64_t bits = (uint64_t) ((int64_t) k + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return expSeries (r) * scale;
}
} // namespace detail

// e^x for |x| <= 700 (not a number stays so): x = k ln2 + r with |r| <= ln2 / 2.
inline double exp (double x) noexcept
{
    constexpr double log2e = 1.4426950408889634;
    constexpr double ln2High = 6.93147180369123816490e-01; // ln 2 split so k x ln2High is exact
    constexpr double ln2Low = 1.90821492927058770002e-10;
    const double k = roundNearest (x * log2e);
    const double r = (x - k * ln2High) - k * ln2Low;
    return detail::expReduced (r, k);
}

// 2^x for |x| <= 1000, as pitches and cutoffs in octaves need it: x = k + f with the
// whole part k split off exactly, so the only rounding is in f ln2 (a few parts in 1e16),
// close enough to the library's pow that oscillator phases stay together for seconds.
inline double exp2 (double x) noexcept
{
    constexpr double ln2 = 0.6931471805599453;
    const double k = roundNearest (x);
    return detail::expReduced ((x - k) * ln2, k);
}

// sin(2 pi t) for |t| < 2^52 turns.
inline double sinTurns (double t) noexcept
{
    return detail::sinOfFraction (t - truncated (t)); // -1 < t - whole part < 1
}

// sinTurns of two values side by side, each lane bit for bit what sinTurns gives it alone.
using DoublePair = double __attribute__ ((vector_size (2 * sizeof (double))));
__attribute__ ((always_inline)) inline DoublePair sinTurns (double t0, double t1) noexcept
{
    const DoublePair fractions { t0 - truncated (t0), t1 - truncated (t1) };
    return detail::sinOfFraction (fractions);
}

// tan(2 pi t) for |t| < 1/4 turn.
inline double tanTurns (double t) noexcept
{
    return sinTurns (t) / sinTurns (t + 0.25);
}
} // namespace kv::fast

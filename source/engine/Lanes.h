#pragma once
// Several voices side by side: `Lanes<N>::Doubles` / `Floats` are GCC vectors of N values
// (one voice is a plain double or float), so the per-voice arithmetic is written once and
// runs on one voice or on a group. Groups of eight fill two AVX2 registers per vector of
// doubles, or four SSE2 registers on older processors; the group kernels are built for
// both and the choice is made when the library loads (target_clones).
//
// The lane functions are always inlined into their callers, so a vector never crosses a
// call between code built for different instruction sets: the ABI note does not apply.

#include <type_traits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

#define KV_LANE_INLINE inline __attribute__ ((always_inline))
#define KV_LANE_CLONES __attribute__ ((target_clones ("avx2", "default")))

namespace kv::lanes
{
inline constexpr int maxLanes = 8;

// Spelled out per width: GCC drops vector_size on a type that depends on a template
// parameter.
template <int N> struct Lanes;
template <> struct Lanes<1>
{
    using Doubles = double;
    using Floats = float;
};
template <> struct Lanes<4>
{
    using Doubles = double __attribute__ ((vector_size (4 * sizeof (double))));
    using Floats = float __attribute__ ((vector_size (4 * sizeof (float))));
};
template <> struct Lanes<8>
{
    using Doubles = double __attribute__ ((vector_size (8 * sizeof (double))));
    using Floats = float __attribute__ ((vector_size (8 * sizeof (float))));
};
static_assert (sizeof (Lanes<8>::Doubles) == 8 * sizeof (double));

template <typename T> KV_LANE_INLINE auto toFloat (T x) noexcept
{
    if constexpr (std::is_floating_point_v<T>)
        return (float) x;
    else
        return __builtin_convertvector(x, typename Lanes<sizeof (T) / sizeof (double)>::Floats);
}

template <typename T> KV_LANE_INLINE auto toDouble (T x) noexcept
{
    if constexpr (std::is_floating_point_v<T>)
        return (double) x;
    else
        return __builtin_convertvector(x, typename Lanes<sizeof (T) / sizeof (float)>::Doubles);
}

template <typename T> KV_LANE_INLINE T constant (double x) noexcept
{
    return T {} + x;
}

// Lane i of a vector, or the value itself for a single voice.
template <typename V> KV_LANE_INLINE auto get (const V& v, int i) noexcept
{
    if constexpr (std::is_floating_point_v<V>)
        return v;
    else
        return v[i];
}

template <typename V, typename S> KV_LANE_INLINE void set (V& v, int i, S x) noexcept
{
    if constexpr (std::is_floating_point_v<V>)
        v = x;
    else
        v[i] = x;
}

// Splits `count` voices into groups: eight lanes, four, or one voice on its own, and
// calls run(first, size, width) for each.
template <typename Run> KV_LANE_INLINE void forEachGroup (int count, Run&& run)
{
    for (int first = 0; first < count; first += maxLanes)
    {
        const int size = count - first < maxLanes ? count - first : maxLanes;
        run (first, size, size == 1 ? 1 : size <= 4 ? 4 : 8);
    }
}
} // namespace kv::lanes

#pragma GCC diagnostic pop

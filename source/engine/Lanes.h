#pragma once
// Several voices side by side: `Lanes<N>::Doubles` / `Floats` are GCC vectors of N values
// (one voice is a plain double or float), so the per-voice arithmetic is written once and
// runs on one voice or on a group. Groups of eight fill two AVX2 registers per vector of
// doubles, or four SSE2 registers on older processors; the group kernels are built for
// both and the choice is made once, when the library loads.
//
// The lane functions are always inlined into their callers, so a vector never crosses a
// call between code built for different instruction sets: the ABI note does not apply.

#include <cstdint>
#include <type_traits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

#define KV_LANE_INLINE inline __attribute__ ((always_inline))
#if KV_MEASURE_BUILD
// Measurement build (KELVANE_MEASURE_BUILD): only the code a processor without AVX2
// runs, so a profiler on any machine counts that path.
#define KV_LANE_CLONES __attribute__ ((noinline))
#else
#define KV_LANE_CLONES __attribute__ ((target_clones ("avx2", "default")))
#endif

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
    if constexpr (std::is_arithmetic_v<T>)
        return (double) x;
    else
        return __builtin_convertvector(x, typename Lanes<sizeof (T) / sizeof (float)>::Doubles);
}

// Whole part toward zero as int lanes (an int for one voice), as (int) x gives.
template <typename T> KV_LANE_INLINE auto truncate (T x) noexcept
{
    if constexpr (std::is_floating_point_v<T>)
        return (int) x;
    else
    {
        using Floats = typename Lanes<sizeof (T) / sizeof (double)>::Floats;
        return __builtin_convertvector(x, decltype (Floats {} < Floats {}));
    }
}

template <typename T> KV_LANE_INLINE T constant (double x) noexcept
{
    return T {} + x;
}

// Lane i of a vector, or the value itself for a single voice.
template <typename V> KV_LANE_INLINE auto get (const V& v, int i) noexcept
{
    if constexpr (std::is_arithmetic_v<V>)
        return v;
    else
        return v[i];
}

template <typename V, typename S> KV_LANE_INLINE void set (V& v, int i, S x) noexcept
{
    if constexpr (std::is_arithmetic_v<V>)
        v = x;
    else
        v[i] = x;
}

// The int lanes that go with a float vector (an int for one voice).
template <typename F> using IntsFor = std::conditional_t<std::is_floating_point_v<F>, int, decltype (F {} < F {})>;

// 0, 1, 2, ... in the lanes (0 for one voice).
template <typename V> KV_LANE_INLINE V laneIndex() noexcept
{
    V v {};
    if constexpr (! std::is_arithmetic_v<V>)
        for (int i = 0; i < (int) (sizeof (V) / sizeof (v[0])); ++i)
            v[i] = i;
    return v;
}

// N consecutive values from p, and back; a single voice reads and writes the value itself.
template <typename V, typename S> KV_LANE_INLINE V load (const S* p) noexcept
{
    if constexpr (std::is_floating_point_v<V>)
        return *p;
    else
    {
        V v;
        __builtin_memcpy (&v, p, sizeof (V));
        return v;
    }
}

template <typename V, typename S> KV_LANE_INLINE void store (S* p, const V& v) noexcept
{
    if constexpr (std::is_floating_point_v<V>)
        *p = v;
    else
        __builtin_memcpy (p, &v, sizeof (V));
}

// True (all bits) in the lanes whose bit is set in `active`; for one voice, whether bit 0 is.
template <typename V> KV_LANE_INLINE auto activeLanes (unsigned active) noexcept
{
    if constexpr (std::is_arithmetic_v<V>)
        return (active & 1u) != 0;
    else
    {
        using Mask = decltype (V {} < V {});
        Mask bit {};
        for (int i = 0; i < (int) (sizeof (V) / sizeof (bit[0])); ++i)
            bit[i] = 1 << i;
        return ((Mask {} + (int) active) & bit) != 0;
    }
}

// Whether any lane of a comparison's result is true.
template <typename M> KV_LANE_INLINE bool anyTrue (const M& m) noexcept
{
    if constexpr (std::is_arithmetic_v<M>)
        return m != 0;
    else
    {
        uint64_t words[sizeof (M) / sizeof (uint64_t)];
        __builtin_memcpy (words, &m, sizeof (M));
        uint64_t any = 0;
        for (const uint64_t w : words)
            any |= w;
        return any != 0;
    }
}

// Bit i set where lane i of a comparison's result is true (bit 0 for one voice), by the
// move-mask instruction of each four (the baseline's; eight lanes take both halves).
template <typename M> KV_LANE_INLINE unsigned trueBits (const M& m) noexcept
{
    using Four = float __attribute__ ((vector_size (16)));
    if constexpr (std::is_arithmetic_v<M>)
        return m != 0 ? 1u : 0u;
    else if constexpr (sizeof (M) == 16)
        return (unsigned) __builtin_ia32_movmskps ((Four) m);
    else
    {
        static_assert (sizeof (M) == 32);
        const auto low = __builtin_shufflevector (m, m, 0, 1, 2, 3);
        const auto high = __builtin_shufflevector (m, m, 4, 5, 6, 7);
        return (unsigned) __builtin_ia32_movmskps ((Four) low) | ((unsigned) __builtin_ia32_movmskps ((Four) high) << 4);
    }
}

// Stores only the lanes whose bit is set in `active`; the others keep what p holds.
template <typename V, typename S> KV_LANE_INLINE void storeActive (S* p, const V& v, unsigned active) noexcept
{
    if constexpr (std::is_arithmetic_v<V>)
        *p = v;
    else
        store (p, activeLanes<V> (active) ? v : load<V> (p));
}

// Splits the voices whose bits are set in `active` (sixteen at most) into the groups that
// hold them: a voice alone in its eight runs as one lane, voices within one aligned four
// as four lanes, else the whole eight; calls run(base, bits, width) with the voices'
// bits relative to base.
template <typename Run> KV_LANE_INLINE void forEachActiveGroup (uint32_t active, Run&& run)
{
    // Unrolled: as a loop, GCC keeps the base and the bits in memory around the kernels
    // inlined into it, and reloads them for each half.
#pragma GCC unroll 2
    for (int base = 0; base < 16; base += maxLanes)
    {
        const unsigned bits = (active >> base) & 0xffu;
        if (bits == 0)
            continue;
        if ((bits & (bits - 1)) == 0)
            run (base + __builtin_ctz (bits), 1u, 1);
        else if ((bits & 0xf0u) == 0)
            run (base, bits, 4);
        else if ((bits & 0x0fu) == 0)
            run (base + 4, bits >> 4, 4);
        else
            run (base, bits, 8);
    }
}

// The group kernels are built three times: for AVX2, for SSE4.1 and for the SSE2
// baseline, the processor's best chosen once, as a clone's resolver does. The builds
// without AVX2 run a group of eight as two fours: four float lanes fill an SSE register,
// and the compiler forms the selects of eight float lanes one lane at a time there.
// SSE4.1 adds the blends, integer minimum and maximum and lane tests the kernels' selects
// and comparisons use.
enum class Build
{
    sse2,
    sse41,
    avx2
};

// A function, so that the builds' pointers below, whose order of initialisation is
// unspecified, need not wait for hasAvx2.
inline Build processorBuild() noexcept
{
#if KV_MEASURE_BUILD == 1
    return Build::sse2;
#elif KV_MEASURE_BUILD == 2
    return Build::sse41;
#else
    __builtin_cpu_init(); // may run before the constructor that fills in the processor model
    if (__builtin_cpu_supports ("avx2"))
        return Build::avx2;
    return __builtin_cpu_supports ("sse4.1") ? Build::sse41 : Build::sse2;
#endif
}

inline const bool hasAvx2 = processorBuild() == Build::avx2;

template <typename F> F buildFor (F avx2, F sse41, F sse2) noexcept
{
    const Build build = processorBuild();
    return build == Build::avx2 ? avx2 : build == Build::sse41 ? sse41 : sse2;
}

// Kernel::run<N, avx2>(base, bits, args...) runs the N voices from `base`, of which those
// whose bits are set in `bits` sound; `avx2` tells a kernel with a path of its own for
// AVX2 (gathers) which build it is in. Kernels written as Kernel::run<N> have the same
// path in every build.
template <typename Kernel> struct SamePathInEveryBuild
{
    template <int N, bool avx2, typename... Args> static KV_LANE_INLINE void run (int base, unsigned bits, Args&... args) noexcept
    {
        Kernel::template run<N> (base, bits, args...);
    }
};

// N = 8 or 16 as fours. Groups are formed so that each of their fours holds a sounding
// voice (forEachActiveGroup; all four fours for the sixteen-voice call).
template <typename Kernel, int N, typename... Args> KV_LANE_INLINE void runAsFours (int base, unsigned bits, Args&... args) noexcept
{
#pragma GCC unroll 4
    for (int four = 0; four < N; four += 4)
        Kernel::template run<4, false> (base + four, (bits >> four) & 15u, args...);
}

template <typename Kernel, bool avx2, int N, typename... Args>
KV_LANE_INLINE void runGroup (int base, unsigned bits, Args&... args) noexcept
{
    if constexpr (avx2 || N <= 4)
        Kernel::template run<N, avx2> (base, bits, args...);
    else
        runAsFours<Kernel, N> (base, bits, args...);
}

// The eight- and four-wide calls, into which the kernel inlines. Pointers and numbers are
// passed on by value, so the caller's stay in registers.
template <typename T>
using PassedAs = std::conditional_t<std::is_scalar_v<std::remove_reference_t<T>>, std::remove_cv_t<std::remove_reference_t<T>>, T&&>;

template <typename Kernel, int N, typename... Args>
__attribute__ ((target ("avx2"))) void runWideAvx2 (int base, unsigned bits, PassedAs<Args>... args) noexcept
{
    runGroup<Kernel, true, N> (base, bits, args...);
}

template <typename Kernel, int N, typename... Args>
__attribute__ ((target ("sse4.1"))) void runWideSse41 (int base, unsigned bits, PassedAs<Args>... args) noexcept
{
    runGroup<Kernel, false, N> (base, bits, args...);
}

template <typename Kernel, int N, typename... Args> void runWidePortable (int base, unsigned bits, PassedAs<Args>... args) noexcept
{
    runGroup<Kernel, false, N> (base, bits, args...);
}

// The build the processor runs, chosen once: a call through it costs what a call to a
// clone does.
template <typename Kernel, int N, typename... Args>
inline void (*const runWide) (int, unsigned, PassedAs<Args>...) noexcept = buildFor (runWideAvx2<Kernel, N, Args...>,
                                                                                     runWideSse41<Kernel, N, Args...>,
                                                                                     runWidePortable<Kernel, N, Args...>);

// Runs Kernel::run<N> over the voices whose bits are set in `active` (at least one), in
// the groups forEachActiveGroup forms; a voice sounding alone skips the group loop.
template <typename Kernel, typename... Args> KV_LANE_INLINE void runVoiceGroups (uint32_t active, Args&&... args) noexcept
{
    if ((active & (active - 1)) == 0)
    {
        Kernel::template run<1> (__builtin_ctz (active), 1u, args...);
        return;
    }
    using Same = SamePathInEveryBuild<Kernel>;
    forEachActiveGroup (active, [&] (int base, unsigned bits, int width) {
        if (width == 1)
            Kernel::template run<1> (base, bits, args...);
        else if (width == 4)
            runWide<Same, 4, Args...> (base, bits, args...);
        else
            runWide<Same, 8, Args...> (base, bits, args...);
    });
}

// As runVoiceGroups, with the whole group loop inside one call per build: one call a
// sample instead of one a group, for kernels short enough that the call is a noticeable
// part of their cost.
template <typename Kernel, bool avx2, typename... Args> KV_LANE_INLINE void runGroupLoop (uint32_t active, Args&... args) noexcept
{
    forEachActiveGroup (
        active, [&](int base, unsigned bits, int width) __attribute__ ((always_inline)) {
            if (width == 1)
                Kernel::template run<1, avx2> (base, bits, args...);
            else if (width == 4)
                runGroup<Kernel, avx2, 4> (base, bits, args...);
            else
                runGroup<Kernel, avx2, 8> (base, bits, args...);
        });
}

template <typename Kernel, typename... Args>
__attribute__ ((target ("avx2"))) void runGroupsInOneCallAvx2 (uint32_t active, PassedAs<Args>... args) noexcept
{
    runGroupLoop<Kernel, true> (active, args...);
}

template <typename Kernel, typename... Args>
__attribute__ ((target ("sse4.1"))) void runGroupsInOneCallSse41 (uint32_t active, PassedAs<Args>... args) noexcept
{
    runGroupLoop<Kernel, false> (active, args...);
}

template <typename Kernel, typename... Args> void runGroupsInOneCallPortable (uint32_t active, PassedAs<Args>... args) noexcept
{
    runGroupLoop<Kernel, false> (active, args...);
}

template <typename Kernel, typename... Args>
inline void (*const runGroupsInOneCall) (uint32_t, PassedAs<Args>...) noexcept = buildFor (runGroupsInOneCallAvx2<Kernel, Args...>,
                                                                                           runGroupsInOneCallSse41<Kernel, Args...>,
                                                                                           runGroupsInOneCallPortable<Kernel, Args...>);

template <typename Kernel, typename... Args> KV_LANE_INLINE void runVoiceGroupsInOneCall (uint32_t active, Args&&... args) noexcept
{
    if ((active & (active - 1)) == 0)
        Kernel::template run<1> (__builtin_ctz (active), 1u, args...);
    else
        runGroupsInOneCall<SamePathInEveryBuild<Kernel>, Args...> (active, args...);
}

// For kernels with a path of their own for AVX2, Kernel::run<N, avx2>; one voice alone
// runs the portable path. When both groups of eight are whole groups the kernel gets them
// in one call, N = 16, so what it sets up for a sample is set up once.
template <typename Kernel, typename... Args> KV_LANE_INLINE void runVoiceGroupsWithAvx2 (uint32_t active, Args&&... args) noexcept
{
    if ((active & (active - 1)) == 0)
    {
        Kernel::template run<1, false> (__builtin_ctz (active), 1u, args...);
        return;
    }
    if ((active & 0x000fu) != 0 && (active & 0x00f0u) != 0 && (active & 0x0f00u) != 0 && (active & 0xf000u) != 0)
    {
        runWide<Kernel, 16, Args...> (0, active, args...);
        return;
    }
    forEachActiveGroup (active, [&] (int base, unsigned bits, int width) {
        if (width == 1)
            Kernel::template run<1, false> (base, bits, args...);
        else if (width == 4)
            runWide<Kernel, 4, Args...> (base, bits, args...);
        else
            runWide<Kernel, 8, Args...> (base, bits, args...);
    });
}

// Calls f(i) for each set bit of `bits`, lowest first.
template <typename F> KV_LANE_INLINE void forEachBit (unsigned bits, F&& f)
{
    for (; bits != 0; bits &= bits - 1)
        f (__builtin_ctz (bits));
}
} // namespace kv::lanes

#pragma GCC diagnostic pop

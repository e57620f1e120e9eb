#pragma once
// Reads the spectral bank: linear interpolation between two samples of one band level,
// then between two neighbouring frames. The guard sample at 1024 means no wrap test.
// Written once for one voice and for several voices side by side (engine/Lanes.h): only
// the table reads go voice by voice, the interpolation runs on all lanes at once.

#include "engine/Lanes.h"
#include "engine/SpectralTable.h"

#include <immintrin.h> // declares the gather builtin for code built for AVX2

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv
{
struct SpectralReadPoint
{
    int level = 0;  // band level from the phase step
    int frame0 = 0; // lower frame, 0..5
    int frame1 = 1; // upper frame, min(frame0, 4) + 1
    float frameFrac = 0.0f;
    int index = 0; // sample 0..1023
    float sampleFrac = 0.0f;
};

// One family's two neighbouring frames at a wavetable position, shared by every voice.
struct SpectralFrames
{
    const float* lower = nullptr;
    const float* upper = nullptr;
    float frac = 0.0f;
};

inline SpectralFrames spectralFrames (const float* family, int frame0, int frame1, float frameFrac) noexcept
{
    constexpr int frameSize = SpectralTable::levels * SpectralTable::stride;
    return { family + frame0 * frameSize, family + frame1 * frameSize, frameFrac };
}

// Where sample `index` of band `level` sits within a frame (int lanes or one int).
template <typename I> KV_LANE_INLINE I spectralOffset (I level, I index) noexcept
{
    return level * SpectralTable::stride + index;
}

// Each lane's sample and the one after it, interpolated by the lane's own sampleFrac:
// `first` holds the pairs of the lower half of the lanes one after another (lane 0's two
// samples, then lane 1's), `second` those of the upper half.
template <typename F> KV_LANE_INLINE F lerpPairs (F first, F second, F sampleFrac) noexcept
{
    constexpr int n = (int) (sizeof (F) / sizeof (float));
    using Index = decltype (F {} < F {});
    Index even {}, odd {};
    for (int i = 0; i < n; ++i)
    {
        even[i] = 2 * i;
        odd[i] = 2 * i + 1;
    }
    const F a = __builtin_shuffle (first, second, even);
    const F b = __builtin_shuffle (first, second, odd);
    return a + (b - a) * sampleFrac;
}

// Lane i reads at offsets[i] and the sample after it, by its own sampleFrac. Each voice
// reads the two neighbouring samples of a frame at once; the lanes then part them.
template <typename F> KV_LANE_INLINE F readSpectralLanes (const SpectralFrames& frames, const int* offsets, F sampleFrac) noexcept
{
    using lanes::load;
    constexpr int n = (int) (sizeof (F) / sizeof (float));
    float lowerPairs[2 * n], upperPairs[2 * n];
    for (int i = 0; i < n; ++i)
    {
        __builtin_memcpy (lowerPairs + 2 * i, frames.lower + offsets[i], 2 * sizeof (float));
        __builtin_memcpy (upperPairs + 2 * i, frames.upper + offsets[i], 2 * sizeof (float));
    }
    F lowerValue, upperValue;
    if constexpr (n == 1)
    {
        lowerValue = lowerPairs[0] + (lowerPairs[1] - lowerPairs[0]) * sampleFrac;
        upperValue = upperPairs[0] + (upperPairs[1] - upperPairs[0]) * sampleFrac;
    }
    else
    {
        lowerValue = lerpPairs (load<F> (lowerPairs), load<F> (lowerPairs + n), sampleFrac);
        upperValue = lerpPairs (load<F> (upperPairs), load<F> (upperPairs + n), sampleFrac);
    }
    return lowerValue + (upperValue - lowerValue) * frames.frac;
}

namespace gathered
{
using Quad = int __attribute__ ((vector_size (16)));
using Pairs = long long __attribute__ ((vector_size (32)));
using Eight = float __attribute__ ((vector_size (32)));

// The pairs at four offsets into one frame, in one AVX2 gather.
KV_LANE_INLINE Eight fetch (const float* frame, Quad offsets) noexcept
{
    return (Eight) __builtin_ia32_gathersiv4di (Pairs {}, (const long long*) frame, offsets, Pairs {} - 1, 4);
}

template <typename F, typename I> KV_LANE_INLINE F lerpFrame (const float* frame, I offsets, F sampleFrac) noexcept
{
    if constexpr (sizeof (F) == 8 * sizeof (float))
    {
        // Lanes 0, 1, 4, 5 in one gather and 2, 3, 6, 7 in the other: each half of a
        // register then parts its pairs in place, with no shuffle across the halves.
        const Eight first = fetch (frame, __builtin_shufflevector (offsets, offsets, 0, 1, 4, 5));
        const Eight second = fetch (frame, __builtin_shufflevector (offsets, offsets, 2, 3, 6, 7));
        const F a = __builtin_shufflevector (first, second, 0, 2, 8, 10, 4, 6, 12, 14);
        const F b = __builtin_shufflevector (first, second, 1, 3, 9, 11, 5, 7, 13, 15);
        return a + (b - a) * sampleFrac;
    }
    else
    {
        const Eight pairs = fetch (frame, offsets);
        return lerpPairs (__builtin_shufflevector (pairs, pairs, 0, 1, 2, 3), __builtin_shufflevector (pairs, pairs, 4, 5, 6, 7),
                          sampleFrac);
    }
}
} // namespace gathered

// readSpectralLanes for four or eight lanes in code built for AVX2 (the compiler refuses
// the gather anywhere else), the offsets in int lanes: the same samples, the same sum.
template <typename F, typename I> KV_LANE_INLINE F readSpectralGathered (const SpectralFrames& frames, I offsets, F sampleFrac) noexcept
{
    static_assert (sizeof (F) == 4 * sizeof (float) || sizeof (F) == 8 * sizeof (float));
    const F lowerValue = gathered::lerpFrame (frames.lower, offsets, sampleFrac);
    const F upperValue = gathered::lerpFrame (frames.upper, offsets, sampleFrac);
    return lowerValue + (upperValue - lowerValue) * frames.frac;
}

inline float readSpectralFamily (const float* family, const SpectralReadPoint& at) noexcept
{
    const int offset = spectralOffset (at.level, at.index);
    return readSpectralLanes (spectralFrames (family, at.frame0, at.frame1, at.frameFrac), &offset, at.sampleFrac);
}
} // namespace kv

#pragma GCC diagnostic pop

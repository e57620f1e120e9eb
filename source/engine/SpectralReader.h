#pragma once
// Reads the spectral bank: linear interpolation between two samples of one band level,
// then between two neighbouring frames. The guard sample at 1024 means no wrap test.
// Written once for one voice and for several voices side by side (engine/Lanes.h): only
// the table reads go voice by voice, the interpolation runs on all lanes at once.

#include "engine/Lanes.h"
#include "engine/SpectralTable.h"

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
    auto lerpPairs = [&] (const float* pairs) {
        if constexpr (n == 1)
            return pairs[0] + (pairs[1] - pairs[0]) * sampleFrac;
        else
        {
            using Index = decltype (F {} < F {});
            Index even {}, odd {};
            for (int i = 0; i < n; ++i)
            {
                even[i] = 2 * i;
                odd[i] = 2 * i + 1;
            }
            const F first = load<F> (pairs), second = load<F> (pairs + n);
            const F a = __builtin_shuffle (first, second, even);
            const F b = __builtin_shuffle (first, second, odd);
            return a + (b - a) * sampleFrac;
        }
    };
    const F lowerValue = lerpPairs (lowerPairs);
    const F upperValue = lerpPairs (upperPairs);
    return lowerValue + (upperValue - lowerValue) * frames.frac;
}

inline float readSpectralFamily (const float* family, const SpectralReadPoint& at) noexcept
{
    const int offset = spectralOffset (at.level, at.index);
    return readSpectralLanes (spectralFrames (family, at.frame0, at.frame1, at.frameFrac), &offset, at.sampleFrac);
}
} // namespace kv

#pragma GCC diagnostic pop

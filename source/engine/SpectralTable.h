#pragma once
// The spectral wavetable bank: 4 families x 6 frames x 5 band levels x 1025 samples
// (sample 1024 repeats sample 0). Built once, on first use, thread-safely; read-only after.
// Band level L holds the harmonics 1..harmonics[L]; a voice picks the richest level whose
// top harmonic stays below 0.4 x the sample rate, so the tables never alias. The bank does
// not depend on the sample rate: one copy serves every instance at every rate.

#include <algorithm>
#include <cstddef>

namespace kv
{
struct SpectralTable
{
    static constexpr int families = 4;
    static constexpr int frames = 6;
    static constexpr int levels = 5;
    static constexpr int size = 1024;
    static constexpr int stride = size + 1; // one table with its guard sample
    static constexpr int harmonics[levels] { 32, 16, 8, 4, 1 };

    static constexpr size_t familyStride = (size_t) frames * levels * stride;

    // Start of one family's block [frames][levels][size + 1]; family clamped to 0..3.
    // Voices read this every sample: after the first call it is a guard check and a sum.
    static const float* data (int family)
    {
        static const float* const bank = build(); // thread-safe one-time build
        return bank + (size_t) std::clamp (family, 0, families - 1) * familyStride;
    }

    // Band level for a phase step in cycles per sample.
    static int bandLevel (double step) noexcept
    {
        for (int level = 0; level < levels - 1; ++level)
            if (harmonics[level] * step <= 0.4)
                return level;
        return levels - 1;
    }

private:
    // Builds the whole bank once per process; it lives until the process ends.
    static const float* build();
};
} // namespace kv

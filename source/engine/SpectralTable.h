#pragma once
// The spectral wavetable bank: 4 families x 6 frames x 5 band levels x 1025 samples
// (sample 1024 repeats sample 0). Computed when the library is built and stored in it as
// constant data (`compute` is that step), so a process loading it maps the bank instead of
// computing it; read-only.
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
    static constexpr size_t bankSize = familyStride * families;

    // Start of one family's block [frames][levels][size + 1]; family clamped to 0..3.
    // Voices read this every sample: after the first call it is a guard check and a sum.
    static const float* data (int family)
    {
        static const float* const bank = build(); // thread-safe, once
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

    // Computes the whole bank (`bankSize` floats) into `out`: what the build stores in the
    // library.
    static void compute (float* out);

private:
    // The stored bank, its pages touched once per process so that no voice faults them in.
    static const float* build();
};
} // namespace kv

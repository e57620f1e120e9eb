#pragma once
// The spectral wavetable bank: 4 families x 6 frames x 5 band levels x 1025 samples
// (sample 1024 repeats sample 0). Built once, on first use, thread-safely; read-only after.
// Band level L holds the harmonics 1..harmonics[L]; a voice picks the richest level whose
// top harmonic stays below 0.4 x the sample rate, so the tables never alias.

namespace kvref
{
struct SpectralTable
{
    static constexpr int families = 4;
    static constexpr int frames = 6;
    static constexpr int levels = 5;
    static constexpr int size = 1024;
    static constexpr int stride = size + 1; // one table with its guard sample
    static constexpr int harmonics[levels] { 32, 16, 8, 4, 1 };

    // Start of one family's block [frames][levels][size + 1]; family clamped to 0..3.
    static const float* data (int family);

    // Band level for a phase step in cycles per sample.
    static int bandLevel (double step) noexcept
    {
        for (int level = 0; level < levels - 1; ++level)
            if (harmonics[level] * step <= 0.4)
                return level;
        return levels - 1;
    }
};
} // namespace kvref

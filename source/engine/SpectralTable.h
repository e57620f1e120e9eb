#pragma once
// The spectral wavetable bank: 4 families x 6 frames x 5 band levels x 1025 samples
// (sample 1024 repeats sample 0). Built once, on first use, thread-safely; read-only after.

namespace kv
{
struct SpectralTable
{
    static constexpr int families = 4;
    static constexpr int frames = 6;
    static constexpr int levels = 5;
    static constexpr int size = 1024;
    static constexpr int harmonics[levels] { 32, 16, 8, 4, 1 };

    // Start of one family's block [frames][levels][size + 1].
    static const float* data (int family);
};
} // namespace kv

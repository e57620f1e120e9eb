// Writes the spectral wavetable bank as a C++ source of exact (hexadecimal) float
// literals, which the core library compiles in: the bank becomes constant data of the
// library instead of work for every process that loads it.
// Usage: kelvane_spectral_bank OUTPUT.cpp

#include "engine/SpectralTable.h"

#include <cstdio>
#include <memory>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    std::unique_ptr<float[]> bank (new float[kv::SpectralTable::bankSize]);
    kv::SpectralTable::compute (bank.get());

    std::FILE* out = std::fopen (argv[1], "w");
    if (out == nullptr)
    {
        std::perror (argv[1]);
        return 1;
    }
    std::fprintf (out, "// Written by kelvane_spectral_bank (tools/spectral-bank) from kv::SpectralTable::compute.\n"
                       "#include \"engine/SpectralTable.h\"\n\n"
                       "namespace kv\n{\n"
                       "extern const float spectralBankData[SpectralTable::bankSize];\n"
                       "alignas (64) const float spectralBankData[SpectralTable::bankSize] {\n");
    for (size_t i = 0; i < kv::SpectralTable::bankSize; ++i)
        std::fprintf (out, "%af,%c", (double) bank[i], i % 8 == 7 ? '\n' : ' ');
    std::fprintf (out, "};\n} // namespace kv\n");
    if (std::fclose (out) != 0)
    {
        std::perror (argv[1]);
        return 1;
    }
    return 0;
}

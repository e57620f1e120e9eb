#include "engine/SpectralTable.h"

#include "engine/Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace kv
{
namespace
{
// Amplitude of harmonic h (h >= 2) of one frame, one function per family.
double harmonicOriginal (int frame, int h)
{
    const double dh = h;
    switch (frame)
    {
        case 0:
            return 0.0;
        case 1:
            return 1.0 / dh;
        case 2:
            return (h % 2 == 1) ? 1.0 / dh : 0.0;
        case 3:
            return std::exp (-0.5 * std::pow ((dh - 5.0) * 0.5, 2.0)) / std::sqrt (dh);
        case 4:
            return (h % 3 == 1) ? 1.0 / std::sqrt (dh) : 0.08 / dh;
        default:
            if (h % 2 == 0)
                return 0.1 / dh;
            return (h % 4 == 1 ? 1.0 : -1.0) / std::sqrt (dh);
    }
}

double harmonicDigital (int frame, int h)
{
    const double dh = h;
    const double c = 3.0 * (frame + 1);
    return std::cos (0.71 * (frame + 1) * dh) * std::exp (-dh / c) / std::sqrt (dh);
}

// Two formants that move up with the frame.
double formantCentre (int frame)
{
    return 1.8 * frame + 3.0;
}
double formantUpper (int frame)
{
    return 2.0 * frame + 9.0;
}

double harmonicVocal (int frame, int h)
{
    const double dh = h;
    const double d = formantCentre (frame), e = formantUpper (frame);
    return std::exp (-0.5 * std::pow ((dh - d) / 1.1, 2.0)) / std::sqrt (dh) + 0.45 * std::exp (-0.5 * std::pow ((dh - e) / 1.8, 2.0)) / dh;
}

double harmonicHollow (int frame, int h)
{
    double a = 0.0;
    if (h == frame + 2)
        a += 0.75;
    if (h == 2 * frame + 5)
        a += 0.35;
    if (h % 2 == 1)
        a += 0.12 / h;
    return a;
}

// Amplitude of the fundamental of one frame.
double fundamentalOf (int family, int frame)
{
    static constexpr double original[SpectralTable::frames] { 1.0, 1.0, 1.0, 0.4353352832366127, 0.4, 1.0 };
    switch (family)
    {
        case 0:
            return original[frame];
        case 1:
            return 0.55 + std::cos (0.71 * (frame + 1)) * std::exp (-1.0 / (3.0 * (frame + 1)));
        case 2:
        {
            const double d = formantCentre (frame), e = formantUpper (frame);
            return std::exp (-0.5 * std::pow ((1.0 - d) / 1.1, 2.0)) + 0.22 + 0.45 * std::exp (-0.5 * std::pow ((1.0 - e) / 1.8, 2.0));
        }
        default:
            return 1.12;
    }
}

using HarmonicFn = double (*) (int frame, int h);
constexpr HarmonicFn harmonicOf[SpectralTable::families] { harmonicOriginal, harmonicDigital, harmonicVocal, harmonicHollow };

constexpr size_t tableStride = SpectralTable::size + 1;
constexpr size_t familyStride = SpectralTable::familyStride;

constexpr int highestHarmonic = SpectralTable::harmonics[0];

// One cycle of the sine: sin(2 pi n / size). Harmonic h at sample n is h n turns of
// 1 / size, that is (h n mod size) of them, so this one cycle serves every harmonic.
void sineCycle (double* cycle)
{
    constexpr double twoPi = 6.283185307179586;
    constexpr int size = SpectralTable::size;
    static_assert ((size & (size - 1)) == 0, "the index wraps with a mask");
    for (int n = 0; n < size; ++n)
        cycle[n] = std::sin (twoPi * n / size);
}

// The band levels whose top harmonic is h, from the running sums of one frame: each level
// sums the same harmonics in the same order as the level above it, only fewer of them,
// so a level is the running sum taken when its top harmonic has been added.
// Inlined into the builder so it runs in the same vector lanes.
__attribute__ ((always_inline)) inline void takeLevels (float* frameOut, const double* value, int h)
{
    for (int level = 0; level < SpectralTable::levels; ++level)
    {
        if (SpectralTable::harmonics[level] != h)
            continue;
        // The peak taken on the doubles, four running maxima side by side: rounding to
        // float keeps order, so it is the peak of the float samples.
        using Doubles = lanes::Lanes<4>::Doubles;
        Doubles peaks {};
        for (int n = 0; n < SpectralTable::size; n += 4)
        {
            Doubles v;
            std::memcpy (&v, value + n, sizeof (v));
            v = v < 0.0 ? -v : v;
            peaks = peaks < v ? v : peaks;
        }
        const double peak = std::max (std::max (peaks[0], peaks[1]), std::max (peaks[2], peaks[3]));
        const float divisor = std::max ((float) peak, 0.001f);
        float* table = frameOut + (size_t) level * tableStride;
        for (int n = 0; n < SpectralTable::size; ++n)
            table[n] = (float) value[n] / divisor;
        table[SpectralTable::size] = table[0]; // guard sample: interpolation never wraps
    }
}

// Builds every frame of one family at every band level. Harmonic by harmonic over the
// whole cycle, so the sums run in vector lanes; each harmonic's sine is formed once
// for the family's frames, and every sample still adds its terms in harmonic order.
// `scratch` holds frames + 1 cycles of doubles.
// Built for AVX2 as well (chosen when the library loads): four sums per instruction instead
// of two, the same additions in the same order, so the same tables.
KV_LANE_CLONES void buildFamily (float* out, const double* cycle, double* scratch, int family)
{
    constexpr int size = SpectralTable::size, frames = SpectralTable::frames;
    double amplitude[frames][highestHarmonic + 1] {};
    for (int frame = 0; frame < frames; ++frame)
    {
        amplitude[frame][1] = fundamentalOf (family, frame);
        for (int h = 2; h <= highestHarmonic; ++h)
            amplitude[frame][h] = harmonicOf[family](frame, h);
    }

    double* sine = scratch + (size_t) frames * size;
    for (int h = 1; h <= highestHarmonic; ++h)
    {
        for (int n = 0; n < size; ++n)
            sine[n] = cycle[(h * n) & (size - 1)];
        for (int frame = 0; frame < frames; ++frame)
        {
            const double a = amplitude[frame][h];
            double* value = scratch + (size_t) frame * size;
            if (h == 1)
                for (int n = 0; n < size; ++n)
                    value[n] = a * sine[n];
            else
                for (int n = 0; n < size; ++n)
                    value[n] += a * sine[n];
            takeLevels (out + (size_t) frame * SpectralTable::levels * tableStride, value, h);
        }
    }
}

} // namespace

void SpectralTable::compute (float* out)
{
    constexpr int size = SpectralTable::size;
    std::unique_ptr<double[]> cycle (new double[size]);
    std::unique_ptr<double[]> scratch (new double[(SpectralTable::frames + 1) * (size_t) size]);
    sineCycle (cycle.get());
    for (int family = 0; family < SpectralTable::families; ++family)
        buildFamily (out + family * familyStride, cycle.get(), scratch.get(), family);
}

#ifndef KV_SPECTRAL_BANK_GENERATOR
// Written by the build (tools/spectral-bank) from `compute`.
extern const float spectralBankData[SpectralTable::bankSize];

const float* SpectralTable::build()
{
    // One read per page: the bank is file-backed constant data, mapped on first touch.
    float sum = 0.0f;
    for (size_t i = 0; i < bankSize; i += 4096 / sizeof (float))
        sum += spectralBankData[i];
    asm volatile("" : : "x"(sum));
    return spectralBankData;
}
#endif
} // namespace kv

#include "engine/SpectralTable.h"

#include "engine/Lanes.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// sin(2 pi h n / size) for every harmonic h and sample n: the same for every family and
// frame, so formed once for the whole bank. h n turns of 1 / size are (h n mod size) of
// them, so one cycle of the sine serves every harmonic.
std::vector<double> harmonicSines()
{
    constexpr double twoPi = 6.283185307179586;
    constexpr int size = SpectralTable::size;
    static_assert ((size & (size - 1)) == 0, "the index wraps with a mask");
    double cycle[size];
    for (int n = 0; n < size; ++n)
        cycle[n] = std::sin (twoPi * n / size);
    std::vector<double> sines ((size_t) (highestHarmonic + 1) * size);
    for (int h = 1; h <= highestHarmonic; ++h)
        for (int n = 0; n < size; ++n)
            sines[(size_t) h * size + (size_t) n] = cycle[(h * n) & (size - 1)];
    return sines;
}

// Builds one frame at every band level in a single pass. Each level sums the same
// harmonics in the same order as the level above it, only fewer of them, so a level is
// the running sum taken when its top harmonic has been added. Harmonic by harmonic over
// the whole cycle, so the sums run in vector lanes; every sample still adds its terms
// in harmonic order.
// Built for AVX2 as well (chosen when the library loads): four sums per instruction instead
// of two, the same additions in the same order, so the same tables.
KV_LANE_CLONES void buildFrame (float* out, const std::vector<double>& sines, int family, int frame)
{
    double amplitude[highestHarmonic + 1] {};
    amplitude[1] = fundamentalOf (family, frame);
    for (int h = 2; h <= highestHarmonic; ++h)
        amplitude[h] = harmonicOf[family](frame, h);

    double value[SpectralTable::size];
    for (int h = 1; h <= highestHarmonic; ++h)
    {
        const double a = amplitude[h];
        const double* sine = sines.data() + (size_t) h * SpectralTable::size;
        if (h == 1)
            for (int n = 0; n < SpectralTable::size; ++n)
                value[n] = a * sine[n];
        else
            for (int n = 0; n < SpectralTable::size; ++n)
                value[n] += a * sine[n];

        for (int level = 0; level < SpectralTable::levels; ++level)
        {
            if (SpectralTable::harmonics[level] != h)
                continue;
            float* table = out + (size_t) level * tableStride;
            float peak = 0.0f;
            for (int n = 0; n < SpectralTable::size; ++n)
            {
                table[n] = (float) value[n];
                peak = std::max (peak, std::abs (table[n]));
            }
            const float divisor = std::max (peak, 0.001f);
            for (int n = 0; n < SpectralTable::size; ++n)
                table[n] = table[n] / divisor;
            table[SpectralTable::size] = table[0]; // guard sample: interpolation never wraps
        }
    }
}

std::vector<float> buildBanks()
{
    const auto sines = harmonicSines();
    std::vector<float> banks (familyStride * SpectralTable::families);
    for (int family = 0; family < SpectralTable::families; ++family)
        for (int frame = 0; frame < SpectralTable::frames; ++frame)
            buildFrame (banks.data() + family * familyStride + (size_t) frame * SpectralTable::levels * tableStride, sines, family, frame);
    return banks;
}
} // namespace

const float* SpectralTable::build()
{
    static const std::vector<float> banks = buildBanks();
    return banks.data();
}
} // namespace kv

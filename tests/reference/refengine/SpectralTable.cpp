/*
 * Builds the spectral wavetable bank once, by additive synthesis. For each family, frame and band
 * level, a table sums the fundamental and harmonics 2 up to that level's limit over 1024 samples.
 * It is then scaled so its peak magnitude is at most 1, and a guard sample is appended. Each
 * family supplies its own harmonic amplitude function and fundamental amplitude. data() fills one
 * static vector with all families on its first call and returns the start of the requested
 * family's block.
 */
#include "refengine/SpectralTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvref
{
namespace
{
// Amplitude of harmonic h (h >= 2) of one frame, one function per family.
double harmonicOriginal (int frame, int h)
{
    const double dh = h;
    switch (frame)
    {
        // Frame 0 has no harmonics above the fundamental, so it is a pure sine; frame 1 falls off
        // as 1/h and frame 2 keeps only the odd harmonics.
        case 0: return 0.0;
        case 1: return 1.0 / dh;
        case 2: return (h % 2 == 1) ? 1.0 / dh : 0.0;
        case 3: return std::exp (-0.5 * std::pow ((dh - 5.0) * 0.5, 2.0)) / std::sqrt (dh);
        case 4: return (h % 3 == 1) ? 1.0 / std::sqrt (dh) : 0.08 / dh;
        default:
            if (h % 2 == 0)
                return 0.1 / dh;
            return (h % 4 == 1 ? 1.0 : -1.0) / std::sqrt (dh);
    }
}

double harmonicDigital (int frame, int h)
{
    const double dh = h;
    // c grows with the frame: frame 0 gives 3 and frame 5 gives 18. Later frames therefore decay
    // more slowly and keep more of their upper harmonics.
    const double c = 3.0 * (frame + 1);
    return std::cos (0.71 * (frame + 1) * dh) * std::exp (-dh / c) / std::sqrt (dh);
}

// Two formants that move up with the frame.
double formantCentre (int frame) { return 1.8 * frame + 3.0; }
double formantUpper (int frame) { return 2.0 * frame + 9.0; }

double harmonicVocal (int frame, int h)
{
    const double dh = h;
    const double d = formantCentre (frame), e = formantUpper (frame);
    return std::exp (-0.5 * std::pow ((dh - d) / 1.1, 2.0)) / std::sqrt (dh)
         + 0.45 * std::exp (-0.5 * std::pow ((dh - e) / 1.8, 2.0)) / dh;
}

double harmonicHollow (int frame, int h)
{
    double a = 0.0;
    // The two peaks move with the frame. For example, frame 0 adds 0.75 at harmonic 2 and 0.35 at
    // harmonic 5.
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
        case 0: return original[frame];
        case 1: return 0.55 + std::cos (0.71 * (frame + 1)) * std::exp (-1.0 / (3.0 * (frame + 1)));
        case 2:
        {
            const double d = formantCentre (frame), e = formantUpper (frame);
            // Uses the same two formant curves as harmonicVocal, evaluated at h = 1, plus a
            // constant 0.22.
            return std::exp (-0.5 * std::pow ((1.0 - d) / 1.1, 2.0)) + 0.22
                 + 0.45 * std::exp (-0.5 * std::pow ((1.0 - e) / 1.8, 2.0));
        }
        default: return 1.12;
    }
}

using HarmonicFn = double (*) (int frame, int h);
constexpr HarmonicFn harmonicOf[SpectralTable::families] { harmonicOriginal, harmonicDigital, harmonicVocal, harmonicHollow };

// Matches the reader's [frames][levels][size + 1] layout, with one extra guard sample per table.
constexpr size_t tableStride = SpectralTable::size + 1;
constexpr size_t familyStride = (size_t) SpectralTable::frames * SpectralTable::levels * tableStride;

void buildTable (float* out, int family, int frame, int highest)
{
    constexpr double twoPi = 6.283185307179586;
    const double a1 = fundamentalOf (family, frame);
    float peak = 0.0f;
    for (int n = 0; n < SpectralTable::size; ++n)
    {
        double value = a1 * std::sin (twoPi * n / SpectralTable::size);
        for (int h = 2; h <= highest; ++h)
            value += harmonicOf[family] (frame, h) * std::sin (twoPi * h * n / SpectralTable::size);
        out[n] = (float) value;
        peak = std::max (peak, std::abs (out[n]));
    }
    // The 0.001 floor prevents a division by zero when a table is near silent.
    const float divisor = std::max (peak, 0.001f);
    for (int n = 0; n < SpectralTable::size; ++n)
        out[n] = out[n] / divisor;
    out[SpectralTable::size] = out[0]; // guard sample: interpolation never wraps
}

std::vector<float> buildBanks()
{
    std::vector<float> banks (familyStride * SpectralTable::families);
    for (int family = 0; family < SpectralTable::families; ++family)
        for (int frame = 0; frame < SpectralTable::frames; ++frame)
            for (int level = 0; level < SpectralTable::levels; ++level)
                buildTable (banks.data() + family * familyStride + ((size_t) frame * SpectralTable::levels + level) * tableStride,
                            family,
                            frame,
                            SpectralTable::harmonics[level]);
    return banks;
}
} // namespace

const float* SpectralTable::data (int family)
{
    static const std::vector<float> banks = buildBanks(); // thread-safe one-time build
    // An out-of-range family is clamped to the nearest valid one, so 7 reads family 3.
    family = std::clamp (family, 0, families - 1);
    return banks.data() + (size_t) family * familyStride;
}
} // namespace kvref

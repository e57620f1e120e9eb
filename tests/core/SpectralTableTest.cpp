#include "engine/SpectralTable.h"
#include "refengine/SpectralTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using kv::SpectralTable;

namespace
{
const float* table (int family, int frame, int level)
{
    return SpectralTable::data (family) + (frame * SpectralTable::levels + level) * SpectralTable::stride;
}

// Sine amplitude of harmonic h in one table (the tables hold sine partials only).
double sineAmplitude (const float* t, int h)
{
    double s = 0.0;
    for (int n = 0; n < SpectralTable::size; ++n)
        s += t[n] * std::sin (2.0 * M_PI * h * n / SpectralTable::size);
    return 2.0 * s / SpectralTable::size;
}
} // namespace

TEST (SpectralTable, EveryTableIsNormalisedWithAGuardSample)
{
    for (int family = 0; family < SpectralTable::families; ++family)
        for (int frame = 0; frame < SpectralTable::frames; ++frame)
            for (int level = 0; level < SpectralTable::levels; ++level)
            {
                const float* t = table (family, frame, level);
                float peak = 0.0f;
                for (int n = 0; n < SpectralTable::size; ++n)
                    peak = std::max (peak, std::abs (t[n]));
                EXPECT_FLOAT_EQ (peak, 1.0f) << family << " " << frame << " " << level;
                EXPECT_EQ (t[SpectralTable::size], t[0]);
            }
}

TEST (SpectralTable, BandLevelsHoldOnlyTheirHarmonics)
{
    for (int family = 0; family < SpectralTable::families; ++family)
        for (int level = 0; level < SpectralTable::levels; ++level)
        {
            const float* t = table (family, 1, level);
            const int top = SpectralTable::harmonics[level];
            for (int h = top + 1; h <= 48; ++h)
                EXPECT_NEAR (sineAmplitude (t, h), 0.0, 1e-6) << family << " level " << level << " h " << h;
        }
    // Level 4 is the fundamental alone: a pure sine of peak 1.
    const float* sine = table (0, 1, 4);
    for (int n = 0; n < SpectralTable::size; n += 37)
        EXPECT_NEAR (sine[n], std::sin (2.0 * M_PI * n / SpectralTable::size), 1e-6);
}

TEST (SpectralTable, PartialsFollowEachFamilysRecipe)
{
    // Ratios a(h) / a1 at band level 0 (harmonics 1..32), independent of the normalisation.
    struct Case
    {
        int family, frame, h;
        double ratio;
    };
    const auto digital = [] (int k, int h) {
        const double c = 3.0 * (k + 1);
        const double a1 = 0.55 + std::cos (0.71 * (k + 1)) * std::exp (-1.0 / c);
        return std::cos (0.71 * (k + 1) * h) * std::exp (-h / c) / std::sqrt ((double) h) / a1;
    };
    const auto vocal = [] (int k, int h) {
        const double d = 1.8 * k + 3.0, e = 2.0 * k + 9.0;
        auto a = [&] (double x, bool fundamental) {
            const double g1 = std::exp (-0.5 * std::pow ((x - d) / 1.1, 2.0));
            const double g2 = 0.45 * std::exp (-0.5 * std::pow ((x - e) / 1.8, 2.0));
            return fundamental ? g1 + 0.22 + g2 : g1 / std::sqrt (x) + g2 / x;
        };
        return a (h, false) / a (1, true);
    };
    const Case cases[] {
        { 0, 0, 2, 0.0 },
        { 0, 1, 7, 1.0 / 7.0 },
        { 0, 2, 4, 0.0 },
        { 0, 2, 5, 0.2 },
        { 0, 3, 5, 1.0 / std::sqrt (5.0) / 0.4353352832366127 },
        { 0, 4, 4, 0.5 / 0.4 },
        { 0, 4, 6, 0.08 / 6.0 / 0.4 },
        { 0, 5, 5, 1.0 / std::sqrt (5.0) },
        { 0, 5, 3, -1.0 / std::sqrt (3.0) },
        { 0, 5, 8, 0.1 / 8.0 },
        { 1, 0, 3, digital (0, 3) },
        { 1, 5, 10, digital (5, 10) },
        { 2, 0, 3, vocal (0, 3) },
        { 2, 4, 17, vocal (4, 17) },
        { 3, 2, 4, 0.75 / 1.12 },
        { 3, 2, 9, (0.35 + 0.12 / 9.0) / 1.12 },
        { 3, 1, 3, (0.75 + 0.12 / 3.0) / 1.12 },
        { 3, 0, 6, 0.0 },
    };
    for (const auto& c : cases)
    {
        const float* t = table (c.family, c.frame, 0);
        EXPECT_NEAR (sineAmplitude (t, c.h) / sineAmplitude (t, 1), c.ratio, 1e-4)
            << "family " << c.family << " frame " << c.frame << " h " << c.h;
    }
}

TEST (SpectralTable, BandLevelKeepsTheTopHarmonicBelowFortyPercentOfTheRate)
{
    const struct
    {
        double step;
        int level;
    } cases[] { { 0.0125, 0 }, { 0.0126, 1 }, { 0.025, 1 }, { 0.05, 2 }, { 0.1, 3 }, { 0.11, 4 }, { 0.2, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ (SpectralTable::bandLevel (c.step), c.level) << c.step;
}

// The bank a process reads is the one the build stored; it must be what the code computes
// now, to the bit (a stale or mis-written store would shift every spectral sound).
TEST (SpectralTable, StoredBankIsTheComputedOneBitForBit)
{
    std::vector<float> computed (SpectralTable::bankSize);
    SpectralTable::compute (computed.data());
    const float* stored = SpectralTable::data (0);
    for (size_t i = 0; i < SpectralTable::bankSize; ++i)
        ASSERT_EQ (std::memcmp (&stored[i], &computed[i], sizeof (float)), 0) << "sample " << i;
}

// The bank is formed from one cycle of the sine instead of a sine per harmonic and
// sample. Those sines differ from the per-harmonic ones in the last double bits, which
// moves a few table samples (91 of 123,000) by one float step, or by rounding noise
// below 1e-12 (of a peak of 1) where the wave crosses zero, and no further.
TEST (SpectralTable, MatchesTheFrozenBankToOneFloatStep)
{
    int differing = 0;
    for (int family = 0; family < SpectralTable::families; ++family)
    {
        const float* live = SpectralTable::data (family);
        const float* frozen = kvref::SpectralTable::data (family);
        for (size_t i = 0; i < SpectralTable::familyStride; ++i)
        {
            if (live[i] == frozen[i])
                continue;
            ++differing;
            const float step = std::nextafter (std::abs (frozen[i]), 2.0f) - std::abs (frozen[i]);
            ASSERT_LE (std::abs (live[i] - frozen[i]), std::max (step, 1.0e-12f)) << "family " << family << " sample " << i;
        }
    }
    EXPECT_LT (differing, 1000) << "only rounding-edge samples may move";
}

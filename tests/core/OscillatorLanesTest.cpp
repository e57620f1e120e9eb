// The oscillator shapes in float lanes against their definition in double, and a group of
// voices side by side against the same voices rendered one at a time.

#include "engine/OscillatorLanes.h"
#include "engine/Oscillators.h"
#include "engine/SpectralReader.h"
#include "engine/SpectralTable.h"
#include "engine/VoiceBank.h"
#include "engine/VoiceOscillators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// The classic shape as defined, in double with the library sine: the naive saw, square
// and sine with the polynomial correction on each side of every edge.
double definedShape (double x, double p, double t)
{
    auto blep = [t] (double u) {
        if (u < t)
            return 2.0 * (u / t) - (u / t) * (u / t) - 1.0;
        if (u > 1.0 - t)
            return ((u - 1.0) / t) * ((u - 1.0) / t) + 2.0 * ((u - 1.0) / t) + 1.0;
        return 0.0;
    };
    const double sine = std::sin (2.0 * M_PI * p);
    if (x >= 1.0)
        return sine;
    const double saw = 2.0 * p - 1.0 - blep (p);
    const double square = (p < 0.5 ? 1.0 : -1.0) + blep (p) - blep (std::fmod (p + 0.5, 1.0));
    return x < 0.5 ? saw + 2.0 * x * (square - saw) : square + 2.0 * (x - 0.5) * (sine - square);
}

TEST (ClassicShapeFloat, KeepsTheEdgeCorrectionExactAtLowNotes)
{
    // Steps down to a 5 Hz note: the correction divides the distance from the edge by the
    // step, so a phase rounded to float before that distance is taken would be off by
    // several 1e-4 here.
    for (const double t : { 1.0e-4, 1.7e-3, 0.05 })
        for (const double p : { 0.0, 0.3 * t, 0.97 * t, 1.0 - 0.3 * t, 1.0 - 0.97 * t, 0.5 - 0.3 * t, 0.5, 0.5 + 0.6 * t, 0.25, 0.8 })
            for (const double x : { 0.0, 0.25, 0.5, 0.75, 1.0 })
            {
                EXPECT_NEAR (kv::osc::classicShape (x, p, t), definedShape (x, p, t), 2e-6) << "x " << x << " p " << p << " t " << t;
                // The setting placed once for many phases gives the same shape to the bit.
                EXPECT_EQ (kv::osc::classicShape (kv::osc::morphPoint (x), p, t), kv::osc::classicShape (x, p, t)) << "x " << x;
            }
}

TEST (ClassicShapeFloat, SineAndPhaseAdvance)
{
    // The float sine over the reach of FM (a phase of -0.5..0.5 moved by up to 0.64).
    double worst = 0.0;
    for (double p = -1.2; p <= 1.2; p += 0.0000917)
        worst = std::max (worst, std::abs ((double) kv::osc::sinCycles ((float) p) - std::sin (2.0 * M_PI * (double) (float) p)));
    EXPECT_LT (worst, 3e-7);

    // Advancing by truncation lands where the wrap does, the edges included.
    const double justBelowOne = std::nextafter (1.0, 0.0);
    for (const double p : { 0.0, 0.3, 0.8, 0.9, justBelowOne })
        for (const double t : { 0.0, 1e-17, 0.1, 0.2 })
            EXPECT_EQ (kv::osc::advance (p, t), kv::osc::wrap (p + t)) << p << " + " << t;
}

// Every rounding the kernels built for AVX2 do by instruction, done by the arithmetic that
// runs on any processor as well, over the lanes of one vector type (or one number).
template <typename V> struct RoundedBothWays
{
    using E = kv::osc::Element<V>;
    static constexpr int n = (int) (sizeof (V) / sizeof (E));
    E byInstruction[5][n], byArithmetic[5][n];
};

template <typename V> __attribute__ ((target ("avx2"))) RoundedBothWays<V> roundBothWays (const V* x, const V* p, const V* t)
{
    using kv::osc::advance, kv::osc::floorExact, kv::osc::roundNearest, kv::osc::wrap;
    RoundedBothWays<V> r;
    // Phases advance in double only; a float lane repeats its wrap there.
    V advanced = wrap<true> (*x), advancedArithmetic = wrap (*x);
    if constexpr (std::is_same_v<typename RoundedBothWays<V>::E, double>)
    {
        advanced = advance<true> (*p, *t);
        advancedArithmetic = advance (*p, *t);
    }
    const V instruction[5] { roundNearest<true> (*x), floorExact<true> (*x), wrap<true> (*x), advanced, kv::osc::sinCycles<true> (*x) };
    const V arithmetic[5] { roundNearest (*x), floorExact (*x), wrap (*x), advancedArithmetic, kv::osc::sinCycles (*x) };
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < r.n; ++i)
        {
            r.byInstruction[k][i] = kv::lanes::get (instruction[k], i);
            r.byArithmetic[k][i] = kv::lanes::get (arithmetic[k], i);
        }
    return r;
}

template <typename V> void expectSameRounding (const char* type)
{
    using E = kv::osc::Element<V>;
    constexpr int n = RoundedBothWays<V>::n;
    // Ties either side of zero, the edges of a cycle, numbers just off a whole one.
    const E values[] { E (0),
                       -E (0),
                       E (0.5),
                       E (1.5),
                       E (2.5),
                       E (-0.5),
                       E (-1.5),
                       E (-2.5),
                       std::nextafter (E (0.5), E (0)),
                       std::nextafter (E (1), E (0)),
                       E (1),
                       E (1.2),
                       E (-0.7),
                       E (1e-17),
                       E (3.75),
                       E (-3.75) };
    const E phases[] { E (0), E (0.3), E (0.8), E (0.9), std::nextafter (E (1), E (0)), E (0.5), E (0.999), E (0.25) };
    const E steps[] { E (0), E (1e-17), E (0.1), E (0.2), E (0.2), E (0.5), E (0.001), E (0.75) };
    for (int first = 0; first < 16; first += n)
    {
        V x {}, p {}, t {};
        for (int i = 0; i < n; ++i)
        {
            kv::lanes::set (x, i, values[first + i]);
            kv::lanes::set (p, i, phases[(first + i) % 8]);
            kv::lanes::set (t, i, steps[(first + 3 * i) % 8]);
        }
        const auto r = roundBothWays (&x, &p, &t);
        const char* what[] { "nearest", "floor", "wrap", "advance", "sine" };
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < n; ++i)
                EXPECT_EQ (r.byInstruction[k][i], r.byArithmetic[k][i]) << type << ' ' << what[k] << " of " << values[first + i];
    }
}

TEST (ClassicShapeFloat, RoundingInstructionMatchesTheArithmetic)
{
    if (! kv::lanes::hasAvx2)
        GTEST_SKIP() << "no AVX2 here: the kernels use the arithmetic";
    expectSameRounding<double> ("double");
    expectSameRounding<float> ("float");
    expectSameRounding<kv::lanes::Lanes<4>::Doubles> ("4 doubles");
    expectSameRounding<kv::lanes::Lanes<8>::Doubles> ("8 doubles");
    expectSameRounding<kv::lanes::Lanes<4>::Floats> ("4 floats");
    expectSameRounding<kv::lanes::Lanes<8>::Floats> ("8 floats");
}

// Two banks with the same eight voices: one renders them as a group, the other one voice
// at a time. Phases sit at and next to the edges, where the float shape is most delicate.
struct GroupAndSingle
{
    std::unique_ptr<kv::VoiceBank> group = std::make_unique<kv::VoiceBank>();
    std::unique_ptr<kv::VoiceBank> single = std::make_unique<kv::VoiceBank>();

    explicit GroupAndSingle (int voices)
    {
        kv::PitchInputs pitch;
        pitch.copies = 3;
        pitch.detune = 0.4f;
        pitch.osc2 = 2;
        for (auto* bank : { group.get(), single.get() })
            for (int i = 0; i < voices; ++i)
            {
                EXPECT_EQ (bank->start (1, 12 + (13 * i) % 100, 1.0f), i);
                kv::updateVoicePitch (*bank, i, pitch);
                auto& l = bank->lanes();
                const double edges[] { 0.0, 1.0 - 0.4 * l.osc1Step[0][i], 0.5 - 0.2 * l.osc1Step[0][i], 0.5, 0.13 * i };
                for (int j = 0; j < kv::Voice::maxCopies; ++j)
                {
                    l.osc1Phase[j][i] = edges[(i + j) % 5];
                    l.osc2Phase[j][i] = edges[(i + 2 * j + 1) % 5];
                }
                l.subPhase[i] = edges[(i + 3) % 5];
            }
    }
};

TEST (OscillatorLanes, AGroupSoundsAsItsVoicesOneByOne)
{
    const float* family0 = kv::SpectralTable::data (0);
    const float* family2 = kv::SpectralTable::data (2);
    const struct
    {
        const char* name;
        float morph, mix, bank, fmAmount, familyFade;
        bool fm;
    } cases[] {
        { "saw", 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, false },
        { "saw to square", 0.3f, 0.4f, 0.0f, 0.0f, 1.0f, false },
        { "square to sine", 0.75f, 1.0f, 0.0f, 0.0f, 1.0f, false },
        { "sine", 1.0f, 0.2f, 0.0f, 0.0f, 1.0f, false },
        { "fm", 0.4f, 0.0f, 0.0f, 1.0f, 1.0f, true },
        { "spectral fm in a family fade", 0.2f, 0.0f, 1.0f, 0.7f, 0.35f, true },
        { "spectral with osc 2", 0.2f, 0.3f, 1.0f, 0.0f, 1.0f, false },
        { "half classic, half spectral", 0.6f, 0.5f, 0.5f, 0.0f, 1.0f, false },
    };
    for (const int voices : { 16, 12, 8, 4 }) // both groups of eight, eight and four, one eight, one four
        for (const int copies : { 1, 3 })
            for (const auto& c : cases)
            {
                GroupAndSingle banks (voices);
                kv::OscillatorInputs in;
                in.morph = c.morph;
                in.mix = c.mix;
                in.bank = c.bank;
                in.fm = c.fm;
                in.fmAmount = c.fmAmount;
                in.family = family2;
                in.previousFamily = family0;
                in.familyFade = c.familyFade;
                in.position = 0.45f;
                in.sub = 0.5f;
                in.noise = 0.25f;
                in.copies = copies;
                float noise[16];
                for (int i = 0; i < 16; ++i)
                    noise[i] = 0.1f * (float) (i - 7);

                const uint32_t all = (1u << voices) - 1u;
                for (int n = 0; n < 64; ++n)
                {
                    float groupSource[16] {}, groupSide[16] {}, singleSource[16] {}, singleSide[16] {};
                    kv::renderOscillatorLanes (banks.group->lanes(), all, in, noise, groupSource, groupSide);
                    for (int i = 0; i < voices; ++i)
                        kv::renderOscillatorLanes (banks.single->lanes(), 1u << i, in, noise, singleSource, singleSide);
                    for (int i = 0; i < voices; ++i)
                    {
                        ASSERT_EQ (groupSource[i], singleSource[i])
                            << c.name << ", " << copies << " copies, " << voices << " voices, voice " << i << ", sample " << n;
                        ASSERT_EQ (groupSide[i], singleSide[i])
                            << c.name << ", " << copies << " copies, " << voices << " voices, voice " << i << ", sample " << n;
                    }
                }
                const auto& g = banks.group->lanes();
                const auto& s = banks.single->lanes();
                EXPECT_EQ (std::memcmp (g.osc1Phase, s.osc1Phase, sizeof g.osc1Phase), 0) << c.name;
                EXPECT_EQ (std::memcmp (g.osc2Phase, s.osc2Phase, sizeof g.osc2Phase), 0) << c.name;
                EXPECT_EQ (std::memcmp (g.subPhase, s.subPhase, sizeof g.subPhase), 0) << c.name;
            }
}
} // namespace

TEST (OscillatorLanes, SpectralPhaseThatRoundsUpToOneReadsSampleZero)
{
    // Just below a whole cycle the phase rounds up to exactly 1 in float: the read lands on
    // sample 1024, which must give sample 0 and stay within the table, alone and in a group.
    for (const int voices : { 1, 4, 8, 16 })
    {
        auto bank = std::make_unique<kv::VoiceBank>();
        kv::PitchInputs pitch;
        for (int i = 0; i < voices; ++i)
        {
            ASSERT_EQ (bank->start (1, 60, 1.0f), i);
            kv::updateVoicePitch (*bank, i, pitch);
            bank->lanes().osc1Phase[0][i] = i % 2 == 0 ? 0.0 : std::nextafter (1.0, 0.0);
        }
        kv::OscillatorInputs in;
        in.bank = 1.0f;
        in.family = kv::SpectralTable::data (1);
        in.position = 0.3f;
        float noise[16] {}, source[16] {}, side[16] {};
        kv::renderOscillatorLanes (bank->lanes(), (1u << voices) - 1u, in, noise, source, side);

        kv::SpectralReadPoint at;
        at.level = bank->lanes().bandLevel[0][0];
        at.frame0 = 1;
        at.frame1 = 2;
        at.frameFrac = 0.3f * 5.0f - 1.0f;
        const float sampleZero = kv::readSpectralFamily (kv::SpectralTable::data (1), at);
        for (int i = 0; i < voices; ++i)
            EXPECT_EQ (source[i], sampleZero) << voices << " voices, voice " << i;
    }
}

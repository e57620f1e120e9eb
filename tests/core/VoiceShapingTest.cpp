/*
 * Tests the voice shaping helpers (drive curves, comb delay, pan limiting and the fast tanh) by
 * calling each free function with chosen inputs and comparing against values worked out by hand or
 * from `std::tanh`. One comb test instead runs a whole engine through `VoiceRig` and reads the
 * voice's comb state back after rendering. The lane test checks that the four-lane tanh gives
 * exactly the scalar result in every lane.
 */
#include "VoiceRig.h"
#include "engine/Drive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/VoicePan.h"

// Mode 0 is tanh, mode 1 clips to [-1, 1], and mode 2 folds back past 1 (1.5 becomes 2 - 1.5 =
// 0.5, and 2.5 becomes -0.5). Mode 7 falls back to the soft curve.
TEST (Drive, ShapesByMode)
{
    const struct
    {
        int mode;
        float in, out;
    } cases[] {
        { 0, 0.5f, std::tanh (0.5f) }, { 0, -20.0f, -1.0f }, { 1, 0.3f * 6.0f, 1.0f }, // "Hard" at drive 1: gain 6, then the clip
        { 1, -3.0f, -1.0f },           { 1, 0.4f, 0.4f },    { 2, 1.5f, 0.5f },        // the fold mirrors around 1
        { 2, -1.5f, -0.5f },           { 2, 2.5f, -0.5f },   { 2, 0.25f, 0.25f },
        { 7, 0.5f, std::tanh (0.5f) }, // unknown shapes are soft
    };
    // The mode and input are streamed so that a failure names its row.
    for (const auto& c : cases)
        EXPECT_NEAR (kv::shapeDrive (c.in, c.mode), c.out, 1e-6f) << c.mode << " " << c.in;
}

TEST (Comb, DelayIsOnePeriodWithinTheRing)
{
    // The delay is truncated, not rounded: 109.09 becomes 109.
    EXPECT_EQ (kv::combDelay (48000.0, 440.0), 109); // 48000 / 440 = 109.09
    // One period would be 6000 samples, which does not fit, so the delay is held at 2046.
    EXPECT_EQ (kv::combDelay (48000.0, 8.0), 2046);
    // Here 1.6 samples comes out as 2, the shortest delay allowed.
    EXPECT_EQ (kv::combDelay (48000.0, 30000.0), 2);

    std::vector<float> ring (kv::Voice::combLength);
    uint64_t write = 0;
    float out[300] {};
    for (int i = 0; i < 300; ++i)
        out[i] = kv::runComb (ring.data(), write, i == 0 ? 1.0f : 0.0f, 0.7f, 109);
    // The input passes straight through, and nothing returns before the delay.
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_EQ (out[108], 0.0f);
    EXPECT_FLOAT_EQ (out[109], 0.7f * std::tanh (1.0f));
    // The recirculated echo is saturated again on its second trip, so the tanh calls nest.
    EXPECT_FLOAT_EQ (out[218], 0.7f * std::tanh (0.62f * std::tanh (1.0f)));
}

TEST (Comb, NoteSixtyNineUsesAHundredAndNineSampleDelay)
{
    // `neutralSettings` has already zeroed the LFOs and effects, so only the comb is added here.
    kvtest::VoiceRig rig (48000.0, [] (kv::Params& p) { p.comb = 0.7f; });
    rig.engine.noteOn (1, 69, 1.0f);
    rig.render (200);
    EXPECT_DOUBLE_EQ (rig.voice().frequency, 440.0);
    // The write counter advances once per rendered sample.
    EXPECT_EQ (rig.voice().combWrite, 200u);
    // A slot written after the note began is nonzero, which shows the comb is really fed.
    EXPECT_NE (rig.voice().combBuffer[150], 0.0f);
}

// The pan sum is scaled by 0.8 and limited to ±0.9, so 2.0 gives 1.6, held at 0.9, leaving the far
// side 0.1. Both sides are also multiplied by the level 0.5 and by 0.17.
TEST (Pan, SumIsLimitedSoTheFarSideKeepsATenth)
{
    const struct
    {
        float panSum, side, left, right;
    } cases[] {
        { 0.0f, 0.0f, 1.0f, 1.0f },
        { 2.0f, 0.0f, 0.1f, 1.9f }, // 1.6 held at 0.9
        { -0.5f, 0.0f, 1.4f, 0.6f },
        { 0.0f, 2.0f, 0.7f, 1.3f }, // the side signal at 0.15
    };
    for (const auto& c : cases)
    {
        float l = 0.0f, r = 0.0f;
        kv::panIntoSum (1.0f, c.side, 0.5f, c.panSum, l, r);
        EXPECT_NEAR (l, c.left * 0.5f * 0.17f, 1e-6f) << c.panSum;
        EXPECT_NEAR (r, c.right * 0.5f * 0.17f, 1e-6f) << c.panSum;
    }
}

TEST (Drive, FastTanhMatchesTheLibraryToFloatPrecision)
{
    float worst = 0.0f;
    // The relative error floors its divisor at 1e-30, so inputs near zero cannot divide by zero.
    for (float x = -25.0f; x <= 25.0f; x += 0.000731f)
        worst = std::max (worst, std::abs (kv::tanhFast (x) - std::tanh (x)) / std::max (std::abs (std::tanh (x)), 1e-30f));
    EXPECT_LT (worst, 4.0e-7f); // the rational fit's measured worst case against the float library: 3.6e-7
    // Tiny inputs return unchanged, large ones saturate to exactly 1, and NaN propagates.
    EXPECT_EQ (kv::tanhFast (1e-12f), 1e-12f);
    EXPECT_EQ (kv::tanhFast (100.0f), 1.0f);
    EXPECT_TRUE (std::isnan (kv::tanhFast (std::nanf (""))));
}

// Four voices saturated at once must give each voice what it gets alone, and the curve
// must stay odd with its ends at exactly +-1 and a negative zero kept.
TEST (Drive, LaneTanhMatchesTheScalarFormBitForBit)
{
    using Four = kv::lanes::Lanes<4>::Floats;
    for (float start = -12.0f; start < 12.0f; start += 0.37f)
    {
        Four x;
        for (int i = 0; i < 4; ++i)
            x[i] = start * (1.0f + 0.1f * (float) i) + (i % 2 ? 1.0e-5f : -3.0e-4f);
        const Four y = kv::tanhLanes (x);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (y[i], kv::tanhFast (x[i])) << x[i];
            // Odd symmetry is exact: negating the input negates the output bit for bit.
            EXPECT_EQ (kv::tanhFast (-x[i]), -y[i]) << x[i];
        }
    }
    EXPECT_EQ (kv::tanhFast (8.0f), 1.0f);
    EXPECT_EQ (kv::tanhFast (-1.0e30f), -1.0f);
    EXPECT_TRUE (std::signbit (kv::tanhFast (-0.0f)));
    // NaN in lane 3 must stay in its lane and leave the zero in lane 2 untouched.
    Four notANumber {};
    notANumber[3] = std::nanf ("");
    const Four y = kv::tanhLanes (notANumber);
    EXPECT_TRUE (std::isnan (y[3]));
    EXPECT_EQ (y[2], 0.0f);
}

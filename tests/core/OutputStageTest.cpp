/*
 * Checks the output stage, which takes a stereo sample through the cut filters, saturation, DC
 * blocker, width and clamp. process changes l and r in place. It takes a gain, a width held by the
 * caller, and a smoothing coefficient that moves that width toward the stereoWidth parameter on
 * each call. Each test prepares a stage with a rate and its parameters before processing. Filter
 * and width results are measured against a second stage or run with neutral settings, so the
 * effects the two share divide or subtract out.
 */
#include "engine/OutputStage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sr = 48000.0;
constexpr double pi = 3.141592653589793;

// RMS of the settled output for a sine through the stage (gain low enough to stay
// in the linear part of the saturation).
float sineLevel (const kv::Params& p, double hz)
{
    kv::OutputStage stage;
    stage.prepare (sr);
    stage.setParams (p);
    float width = 1.0f;
    double sum = 0.0;
    // Two seconds are run and only the second half is measured, so the filters and the blocker
    // have settled.
    const int samples = (int) sr * 2;
    for (int n = 0; n < samples; ++n)
    {
        float l = (float) std::sin (2.0 * pi * hz * n / sr), r = l;
        stage.process (l, r, 0.01f, width, 0.002f);
        if (n >= samples / 2)
            sum += (double) l * l;
    }
    return (float) std::sqrt (sum / (samples / 2));
}
} // namespace

TEST (OutputStage, CutsEngageOnlyAwayFromTheirDefaults)
{
    struct Case
    {
        const char* name;
        float lowCut, highCut;
        double hz;
        // The ratio divides out the 10 Hz DC blocker that both runs share. Each value is near the
        // one-pole magnitude: 5/√(5² + 21²) ≈ 0.23 for 5 Hz under a 21 Hz cut. A cut left at its
        // default of 20 Hz or 20 kHz must not engage at all.
        double expectedRatio; // against both cuts off: the one-pole responses at that frequency
    };
    const Case cases[] = {
        { "defaults leave 5 Hz alone", 20.0f, 20000.0f, 5.0, 1.0 },    { "21 Hz low cut engages", 21.0f, 20000.0f, 5.0, 0.2313 },
        { "200 Hz low cut on 50 Hz", 200.0f, 20000.0f, 50.0, 0.2394 }, { "200 Hz low cut passes 5 kHz", 200.0f, 20000.0f, 5000.0, 0.9862 },
        { "1 kHz high cut on 8 kHz", 20.0f, 1000.0f, 8000.0, 0.1299 }, { "1 kHz high cut passes 100 Hz", 20.0f, 1000.0f, 100.0, 0.9950 },
    };
    for (const auto& c : cases)
    {
        kv::Params neutral, p;
        p.fxLowCut = c.lowCut;
        p.fxHighCut = c.highCut;
        const double ratio = sineLevel (p, c.hz) / sineLevel (neutral, c.hz);
        EXPECT_NEAR (ratio, c.expectedRatio, 0.005) << c.name;
    }
}

TEST (OutputStage, WidthZeroIsMonoAndWidthOneIsUntouched)
{
    for (float width : { 0.0f, 1.0f, 1.5f })
    {
        kv::OutputStage stage, reference;
        stage.prepare (sr);
        reference.prepare (sr);
        kv::Params p, plain;
        p.stereoWidth = width;
        stage.setParams (p);
        reference.setParams (plain);
        // The smoothed width starts at its target, so no ramp blurs the comparison. Width 0 must
        // also give identical channels, not just near ones.
        float smooth = width, unity = 1.0f;
        for (int n = 0; n < 2000; ++n)
        {
            float l = 0.4f * (float) std::sin (0.01 * n), r = 0.3f * (float) std::sin (0.023 * n + 1.0);
            float refL = l, refR = r;
            stage.process (l, r, 0.65f, smooth, 0.002f);
            reference.process (refL, refR, 0.65f, unity, 0.002f);
            const float mid = (refL + refR) / 2.0f, side = (refL - refR) / 2.0f;
            ASSERT_NEAR (l, mid + side * width, 1.0e-5f) << width << " at " << n;
            ASSERT_NEAR (r, mid - side * width, 1.0e-5f) << width << " at " << n;
            if (width == 0.0f)
            {
                ASSERT_EQ (l, r);
            }
        }
    }
}

TEST (OutputStage, WidthFollowsItsParameterInTenMilliseconds)
{
    kv::OutputStage stage;
    stage.prepare (sr);
    kv::Params p;
    p.stereoWidth = 0.0f;
    stage.setParams (p);
    float width = 1.0f;
    // One-pole smoothing with a 10 ms time constant. After 480 samples at 48 kHz, the remaining
    // distance is (1 − coeff)^480 ≈ e^−1 ≈ 0.368 of the start.
    const float coeff = (float) (1.0 - std::exp (-1.0 / (0.010 * sr)));
    for (int n = 0; n < 480; ++n)
    {
        float l = 0.0f, r = 0.0f;
        stage.process (l, r, 0.65f, width, coeff);
    }
    EXPECT_NEAR (width, std::exp (-1.0f), 0.002f);
}

TEST (OutputStage, DcBlockerRemovesOffsetAndStillRunsAtZeroGain)
{
    kv::OutputStage stage;
    stage.prepare (sr);
    // exp(−2π·10/48000) ≈ 0.99869, a pole for about 10 Hz.
    EXPECT_FLOAT_EQ (stage.dcBlockerCoefficient(), (float) std::exp (-2.0 * pi * 10.0 / sr));
    stage.setParams (kv::Params());
    float width = 1.0f, l = 0.0f, r = 0.0f;
    for (int n = 0; n < (int) sr; ++n)
    {
        l = r = 0.3f;
        stage.process (l, r, 0.65f, width, 0.002f);
    }
    EXPECT_LT (std::abs (l), 1.0e-4f);

    // Gain to zero: the saturation gives silence, the blocker lets its step decay.
    const float held = std::tanh (0.3f * 0.65f * kv::OutputStage::gainDrive);
    float previous = 0.0f;
    for (int n = 0; n < 1000; ++n)
    {
        l = r = 0.3f;
        stage.process (l, r, 0.0f, width, 0.002f);
        if (n == 0)
        {
            EXPECT_NEAR (l, -held, 1.0e-4f);
        }
        else
        {
            EXPECT_NEAR (l, previous * stage.dcBlockerCoefficient(), 1.0e-6f);
        }
        previous = l;
    }
}

TEST (OutputStage, OutputIsClampedToFullScale)
{
    kv::OutputStage stage;
    stage.prepare (sr);
    kv::Params p;
    p.stereoWidth = 1.5f;
    stage.setParams (p);
    float width = 1.5f, highest = 0.0f, lowest = 0.0f;
    for (int n = 0; n < 4800; ++n)
    {
        // A hot square wave: the saturation gives about +-1, the blocker overshoots on edges.
        float l = (n / 100) % 2 ? 8.0f : -8.0f, r = -l;
        stage.process (l, r, 1.0f, width, 0.002f);
        highest = std::max ({ highest, l, r });
        lowest = std::min ({ lowest, l, r });
    }
    EXPECT_EQ (highest, 1.0f);
    EXPECT_EQ (lowest, -1.0f);
}

// The rational tanh's worst case over the range is 6 float steps (3.5e-7 relative, near
// x = 5.75, where tanh is within 2e-5 of 1): about -130 dB, far below what the saturators'
// callers can hear or the reference scenes' 90 dB allow.
TEST (OutputStage, FastTanhIsWithinSixFloatStepsOfTheExactValue)
{
    float worst = 0.0f;
    for (float x = -30.0f; x <= 30.0f; x += 0.000731f)
    {
        const float expected = (float) std::tanh ((double) x), got = kv::tanhFast (x);
        // One float step at the expected magnitude, measured upward.
        const float ulp = std::nextafter (std::abs (expected), 2.0f) - std::abs (expected);
        worst = std::max (worst, std::abs (got - expected) / ulp);
    }
    // Tiny, huge and infinite inputs and points around 0.0004 and 7.9 are checked against a
    // relative tolerance. −∞ must give −1.
    for (float x : { 1.0e-30f, -1.0e-12f, 0.00039f, 0.00041f, -0.00041f, 7.9f, 7.91f, 1.0e30f, -INFINITY })
        EXPECT_NEAR (kv::tanhFast (x), std::tanh (x), std::abs (std::tanh (x)) * 3.5e-7f) << x;
    EXPECT_LE (worst, 6.0f);
}

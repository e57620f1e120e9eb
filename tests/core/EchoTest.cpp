/*
 * Tests the stereo echo in four areas. It checks tap lengths from free milliseconds or from a
 * synced division at a tempo, with their range limits, and repeats that cross from the left line
 * to the right while shrinking by the feedback. It also checks a damping lowpass on each repeat,
 * and per-sample changes of tempo and division that must keep the output finite and bounded.
 * impulse calls setParams, then feeds a single left impulse through an echo the caller has already
 * prepared.
 */
#include "engine/Echo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Damping 0 and feedback 0.7 make each repeat an exact power of 0.7 unless a test overrides them.
kv::Params echoParams (int sync, int division, float ms)
{
    kv::Params p;
    p.delaySync = sync;
    p.delayDivision = division;
    p.delayMs = ms;
    p.delayDamp = 0.0f;
    p.delayFeedback = 0.7f;
    return p;
}

struct Run
{
    std::vector<float> left, right;
};

// An impulse on the left at sample 0, then silence, through the echo with full wet.
Run impulse (kv::Echo& echo, const kv::Params& p, double tempo, int samples)
{
    Run run;
    echo.setParams (p, tempo);
    for (int n = 0; n < samples; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = 0.0f;
        echo.process (l, r, 1.0f);
        run.left.push_back (l);
        run.right.push_back (r);
    }
    return run;
}
} // namespace

TEST (Echo, DelayLengthsInSamples)
{
    struct Case
    {
        const char* name;
        double sr;
        int sync, division;
        float ms;
        double tempo;
        int left, right;
    };
    // A synced tap is 60 / tempo seconds times the division's beats, rounded down: 1/8 dotted at
    // 145 is 0.75 × 60 / 145 × 48000 ≈ 14896.6, giving 14896. The right tap adds 432 samples at 48
    // kHz, 396 at 44.1 kHz and 864 at 96 kHz. Divisions clamp to 0 and 5, taps are cut at 1.9 s,
    // and a tap is never shorter than one sample.
    const Case cases[] = {
        { "1/8 dotted at 145", 48000.0, 1, 0, 375.0f, 145.0, 14896, 14896 + 432 },
        { "free 10 ms", 48000.0, 0, 0, 10.0f, 145.0, 480, 912 },
        { "free 10 ms at 44.1 kHz", 44100.0, 0, 0, 10.0f, 145.0, 441, 441 + 396 },
        { "1/8 triplet at 120 is a whole 8000", 48000.0, 1, 4, 375.0f, 120.0, 8000, 8432 },
        { "1/4 at 400", 48000.0, 1, 1, 375.0f, 400.0, 7200, 7632 },
        { "1/16 at 145", 48000.0, 1, 3, 375.0f, 145.0, 4965, 5397 },
        { "1/2 at 20 is cut to 1.9 s", 48000.0, 1, 5, 375.0f, 20.0, 91200, 91632 },
        { "free 1900 ms", 48000.0, 0, 0, 1900.0f, 145.0, 91200, 91632 },
        { "free 1900 ms at 96 kHz", 96000.0, 0, 0, 1900.0f, 145.0, 182400, 182400 + 864 },
        { "division below range is 1/8 dotted", 48000.0, 1, -2, 375.0f, 145.0, 14896, 15328 },
        { "division above range is 1/2", 48000.0, 1, 9, 375.0f, 145.0, 39724, 40156 },
        { "free ms below a sample", 48000.0, 0, 0, 0.0f, 145.0, 1, 433 },
    };
    for (const auto& c : cases)
    {
        kv::Echo echo;
        echo.prepare (c.sr);
        const auto taps = echo.taps (echoParams (c.sync, c.division, c.ms), c.tempo);
        EXPECT_EQ (taps.left, c.left) << c.name;
        EXPECT_EQ (taps.right, c.right) << c.name;
    }
    kv::Echo echo;
    echo.prepare (48000.0);
    // 91632 is the 1.9 s cap at 48 kHz, 91200, plus the 432-sample right offset.
    EXPECT_EQ (echo.lineLength(), 91632 + 1) << "the line holds the longest right tap and no more";
}

TEST (Echo, RepeatsCrossSidesAndDecayByTheFeedback)
{
    kv::Echo echo;
    echo.prepare (48000.0);
    const auto run = impulse (echo, echoParams (0, 0, 10.0f), 145.0, 4000);

    // left line -> left tap at 480, fed to the right line -> right tap 912 later, ...
    struct Hit
    {
        int sample;
        bool left;
        float value;
    };
    // Each crossing multiplies by 0.7 and a round trip takes 480 + 912 = 1392 samples: right 0.7
    // at 1392, left 0.49 at 1872, and so on. The hit at 0 is the dry impulse.
    const Hit hits[] = { { 0, true, 1.0f },     { 480, true, 1.0f },     { 1392, false, 0.7f },
                         { 1872, true, 0.49f }, { 2784, false, 0.343f }, { 3264, true, 0.2401f } };
    std::vector<float> expectedL (run.left.size(), 0.0f), expectedR (run.right.size(), 0.0f);
    for (const auto& h : hits)
        (h.left ? expectedL : expectedR)[(size_t) h.sample] = h.value;
    // Every sample outside the listed hits must be silent, so a stray extra tap fails.
    for (size_t n = 0; n < run.left.size(); ++n)
    {
        ASSERT_NEAR (run.left[n], expectedL[n], 1.0e-6f) << "left " << n;
        ASSERT_NEAR (run.right[n], expectedR[n], 1.0e-6f) << "right " << n;
    }
}

TEST (Echo, DampingLowpassesEachRepeat)
{
    kv::Echo echo;
    echo.prepare (48000.0);
    auto p = echoParams (0, 0, 10.0f);
    p.delayDamp = 0.95f;
    const auto run = impulse (echo, p, 145.0, 600);
    EXPECT_EQ (run.left[479], 0.0f);
    // Damping 0.95 acts as a one-pole lowpass: the repeat enters at 1 − 0.95 = 0.05 and falls by
    // 0.95 per sample, reaching 0.05 × 0.95^20 twenty samples later.
    EXPECT_NEAR (run.left[480], 0.05f, 1.0e-6f);
    EXPECT_NEAR (run.left[481], 0.05f * 0.95f, 1.0e-6f);
    EXPECT_NEAR (run.left[500], 0.05f * std::pow (0.95f, 20.0f), 1.0e-6f);
}

// Tempo jumps between blocks move the taps; they must only ever read what was written.
TEST (Echo, TempoJumpsStayWithinTheSignal)
{
    kv::Echo echo;
    echo.prepare (48000.0);
    auto p = echoParams (1, 0, 375.0f);
    const double tempos[] = { 145.0, 20.0, 400.0, 97.3, 145.0, 33.0 };
    const float amplitude = 0.5f;
    float peak = 0.0f;
    for (int n = 0; n < 48000 * 6; ++n)
    {
        // Tempo changes every 4096 samples and division every 9000, so the two jump at unrelated
        // moments.
        const double tempo = tempos[(n / 4096) % 6];
        p.delayDivision = (n / 9000) % 6;
        float l = amplitude * (float) std::sin (0.05 * n), r = amplitude * (float) std::cos (0.031 * n);
        const float dryL = l, dryR = r;
        echo.setParams (p, tempo); // the division and the tempo jump between samples
        echo.process (l, r, 1.0f);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        peak = std::max ({ peak, std::abs (l - dryL), std::abs (r - dryR) });
    }
    // Feedback 0.7 bounds the line at amplitude / (1 - 0.7).
    EXPECT_LE (peak, amplitude / 0.3f + 1.0e-4f);
    // The peak must exceed the input amplitude, so the echo really adds to the dry signal.
    EXPECT_GT (peak, amplitude);
}

/*
 * Drives the chorus, the cave and diffuse room networks and the phaser one sample at a time with
 * impulses, sines or constants. Each test checks where the first echo lands, how loud it is, how
 * long a delay line is or how far a sweep has turned. Where the dry input also reaches the output,
 * the unit impulse is subtracted at sample 0, so the recorded vectors hold only delayed sound, and
 * firstAbove then finds its onset.
 */
#include "engine/Chorus.h"
#include "engine/Phaser.h"
#include "engine/Room.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Index of the first sample whose magnitude passes the threshold, or -1.
int firstAbove (const std::vector<float>& x, float threshold)
{
    // A plain scan from the front, so an echo that never passes the threshold gives -1 and fails
    // any check that expects a positive onset.
    for (size_t n = 0; n < x.size(); ++n)
        if (std::abs (x[n]) > threshold)
            return (int) n;
    return -1;
}
} // namespace

TEST (Chorus, DepthZeroGivesFixedFourteenAndSeventeenMillisecondTaps)
{
    kv::Chorus chorus;
    chorus.prepare (48000.0);
    EXPECT_EQ (chorus.lineLength(), 2404);
    kv::Params p;
    p.chorusDepth = 0.0f;
    chorus.setParams (p);
    std::vector<float> wetL, wetR;
    for (int n = 0; n < 1000; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = l;
        chorus.process (l, r, 1.0f);
        // With wet 1.0 the output at sample 0 still carries the unit input; removing it leaves
        // only the taps in wetL and wetR.
        wetL.push_back (n == 0 ? l - 1.0f : l);
        wetR.push_back (n == 0 ? r - 1.0f : r);
    }
    // At 48 kHz, 14 ms is 14 × 48 = 672 samples and 17 ms is 816, the left and right taps when
    // depth is 0.
    EXPECT_EQ (firstAbove (wetL, 1.0e-3f), 672);
    EXPECT_EQ (firstAbove (wetR, 1.0e-3f), 816);
    EXPECT_NEAR (wetL[672], 1.0f, 1.0e-4f);
    EXPECT_NEAR (wetR[816], 1.0f, 1.0e-4f);
}

TEST (Chorus, SweepStaysInsideTheLineAtFullDepth)
{
    kv::Chorus chorus;
    chorus.prepare (44100.0);
    kv::Params p;
    p.chorusDepth = 2.0f;
    p.chorusRate = 5.0f;
    chorus.setParams (p);
    float peak = 0.0f;
    for (int n = 0; n < 30000; ++n)
    {
        float l = (float) std::sin (0.01 * n), r = -l;
        chorus.process (l, r, 0.7f);
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
    }
    // 1.7 is the dry peak of 1 plus 0.7 of a wet tap no larger than 1.
    EXPECT_LE (peak, 1.7f + 1.0e-4f);
    // The sweep advances rate / sampleRate per sample: 30000 × 5 / 44100 ≈ 3.4014 cycles, so the
    // phase is about 0.4014.
    EXPECT_NEAR (chorus.sweepPhase(), std::fmod (30000.0 * 5.0 / 44100.0, 1.0), 1.0e-6);
}

TEST (Room, CaveLinesCrossFeedWithFixedLengths)
{
    kv::CaveNetwork cave;
    cave.prepare (48000.0);
    EXPECT_EQ (cave.lengthOfA(), 7152);
    EXPECT_EQ (cave.lengthOfB(), 8304);
    kv::Params p;
    p.roomDecay = 0.5f;
    p.roomDamp = 0.0f;
    cave.setParams (p);
    std::vector<float> a, b;
    for (int n = 0; n < 20000; ++n)
    {
        cave.process (n == 0 ? 1.0f : 0.0f, 0.0f);
        a.push_back (cave.outA);
        b.push_back (cave.outB);
    }
    EXPECT_EQ (firstAbove (a, 1.0e-6f), 7152);
    EXPECT_NEAR (a[7152], std::tanh (1.0f), 1.0e-6f);
    // Line B hears only A's output, scaled by roomDecay 0.5, after its own 8304 samples, at 15456,
    // and passes it through a second tanh.
    EXPECT_EQ (firstAbove (b, 1.0e-6f), 7152 + 8304);
    EXPECT_NEAR (b[7152 + 8304], std::tanh (0.5f * std::tanh (1.0f)), 1.0e-6f);
}

TEST (Room, DiffuseTapsScaleWithRoomSize)
{
    for (float size : { 0.5f, 1.0f, 2.0f })
    {
        kv::DiffuseNetwork diffuse;
        diffuse.prepare (48000.0);
        kv::Params p;
        p.roomSize = size;
        p.roomDamp = 0.0f;
        diffuse.setParams (p);
        std::vector<float> left, right;
        for (int n = 0; n < 20000; ++n)
        {
            float l = n == 0 ? 1.0f : 0.0f, r = 0.0f;
            diffuse.process (l, r, 1.0f);
            left.push_back (n == 0 ? l - 1.0f : l);
            right.push_back (r);
        }
        // The first tap lands at 1872 × size, which is 936, 1872 and 3744 samples for sizes 0.5, 1
        // and 2, with level tanh(0.5) × 0.7.
        EXPECT_EQ (firstAbove (left, 1.0e-3f), (int) std::lround (1872 * size)) << size;
        EXPECT_NEAR (left[(size_t) std::lround (1872 * size)], std::tanh (0.5f) * 0.7f, 1.0e-4f) << size;
        // Line 2 hears line 1 only through the mixing matrix, one pass later.
        EXPECT_GT (firstAbove (right, 1.0e-6f), (int) std::lround (1872 * size)) << size;
    }
    kv::DiffuseNetwork diffuse;
    diffuse.prepare (48000.0);
    // Each ring holds its line's reach at room size 2 and no more.
    EXPECT_EQ (diffuse.lineLength (0), 3744);
    EXPECT_EQ (diffuse.lineLength (3), 7488);
}

TEST (Phaser, MixZeroPassesButKeepsTheSweepTurning)
{
    kv::Phaser phaser;
    phaser.prepare (48000.0);
    kv::Params p;
    p.phaserMix = 0.0f;
    p.phaserRate = 0.5f;
    phaser.setParams (p);
    for (int n = 0; n < 24000; ++n)
    {
        float l = 0.3f, r = -0.2f;
        phaser.process (l, r);
        // Exact equality: mix 0 must pass the input bit for bit, not merely close to it.
        ASSERT_EQ (l, 0.3f);
        ASSERT_EQ (r, -0.2f);
    }
    // 24000 samples at 0.5 Hz and 48 kHz make a quarter cycle, so the sweep turns even though none
    // of it is heard.
    EXPECT_NEAR (phaser.sweepPhase(), 0.25, 1.0e-9);
}

// Four all-pass sections at 300 Hz turn a sine 180 degrees where each gives 45:
// at mix 0.5 that frequency cancels, while the sweep centre itself passes.
TEST (Phaser, NotchSitsWhereTheSectionsReachHalfACycle)
{
    const double sr = 48000.0;
    const double t = std::tan (3.141592653589793 * 300.0 / sr);
    // The notch is the frequency whose warped tangent is tan(π/8) times that of 300 Hz; depth 0
    // holds the sections at the centre, so the notch stays put.
    const double notch = sr / 3.141592653589793 * std::atan (std::tan (3.141592653589793 / 8.0) * t);
    auto level = [&] (double hz) {
        kv::Phaser phaser;
        phaser.prepare (sr);
        kv::Params p;
        p.phaserMix = 0.5f;
        p.phaserDepth = 0.0f;
        phaser.setParams (p);
        float peak = 0.0f;
        for (int n = 0; n < 96000; ++n)
        {
            float l = (float) std::sin (2.0 * 3.141592653589793 * hz * n / sr), r = l;
            phaser.process (l, r);
            // The first second is skipped so that only the steady level counts, not the start-up
            // transient.
            if (n > 48000)
                peak = std::max (peak, std::abs (l));
        }
        return peak;
    };
    EXPECT_LT (level (notch), 0.01f);
    EXPECT_GT (level (300.0), 0.99f);
}

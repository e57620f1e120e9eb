/*
 * Tests kv::formModulation, which combines the parameter record and the two LFO values into a
 * ModFrame of per-target sums (filter, pitch, morph, amp, pan, FM) and clamped effect amounts. It
 * also tests lfo1Routed and lfo2Routed, and the engine's one-pole parameter smoothing. Route cases
 * call formModulation directly with chosen LFO outputs. Smoothing cases run a prepared Engine
 * sample by sample and read its smoothed fields through member pointers.
 */
#include "engine/Engine.h"
#include "engine/ModRoutes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Sums = std::array<float, kv::ModFrame::numTargets>;

// Zeroes both legacy depths so only each case's own settings add into the sums.
kv::Params quietParams()
{
    kv::Params p;
    p.lfoDepth = 0.0f;
    p.lfo2Depth = 0.0f;
    return p;
}
} // namespace

TEST (ModulationRoutes, LegacyAndParallelRoutesAddIntoTheSums)
{
    struct Case
    {
        const char* name;
        std::function<void (kv::Params&)> set;
        float lfo1, lfo2;
        Sums expected;
    };
    // Worked rows: depth 0.2 plus half of MOTION 0.4 is 0.4, times LFO 1 at 1 gives 0.4 on morph.
    // LFO 2 depth 0.5 plus 0.3 × 1 is 0.8, times -1 gives -0.8 on pan. Depth 1 with MOTION 1 stays
    // at 1. A target of -3 clamps to filter and 9 clamps to FM.
    const Case cases[] = {
        { "depth 1 with MOTION 1 stays at 1",
          [] (kv::Params& p) {
              p.lfoDepth = 1.0f;
              p.macroMotion = 1.0f;
              p.lfoTarget = 1;
          },
          0.5f,
          0.0f,
          { 0, 0.5f, 0, 0, 0, 0 } },
        { "MOTION adds half to LFO 1",
          [] (kv::Params& p) {
              p.lfoDepth = 0.2f;
              p.macroMotion = 0.4f;
              p.lfoTarget = 2;
          },
          1.0f,
          0.0f,
          { 0, 0, 0.4f, 0, 0, 0 } },
        { "MOTION adds 0.3 to LFO 2",
          [] (kv::Params& p) {
              p.lfo2Depth = 0.5f;
              p.macroMotion = 1.0f;
          },
          0.0f,
          -1.0f,
          { 0, 0, 0, 0, -0.8f, 0 } },
        { "legacy pan at +1",
          [] (kv::Params& p) {
              p.lfoDepth = 1.0f;
              p.lfoTarget = 4;
          },
          1.0f,
          0.0f,
          { 0, 0, 0, 0, 1.0f, 0 } },
        { "a route on the legacy target doubles up",
          [] (kv::Params& p) {
              p.lfoDepth = 1.0f;
              p.lfoTarget = 4;
              p.lfo1Pan = 1.0f;
          },
          1.0f,
          0.0f,
          { 0, 0, 0, 0, 2.0f, 0 } },
        { "target below range goes to filter",
          [] (kv::Params& p) {
              p.lfoDepth = 1.0f;
              p.lfoTarget = -3;
          },
          0.5f,
          0.0f,
          { 0.5f, 0, 0, 0, 0, 0 } },
        { "target above range goes to FM",
          [] (kv::Params& p) {
              p.lfo2Depth = 1.0f;
              p.lfo2Target = 9;
          },
          0.0f,
          0.5f,
          { 0, 0, 0, 0, 0, 0.5f } },
        { "all twelve parallel routes",
          [] (kv::Params& p) {
              p.lfo1Filter = 0.5f;
              p.lfo1Pitch = -1.0f;
              p.lfo1Morph = 0.25f;
              p.lfo1Amp = 1.0f;
              p.lfo1Pan = -0.5f;
              p.lfo1FM = 0.1f;
              p.lfo2Filter = -0.5f;
              p.lfo2Pitch = 0.5f;
              p.lfo2Morph = 0.25f;
              p.lfo2Amp = 0.0f;
              p.lfo2Pan = 1.0f;
              p.lfo2FM = -1.0f;
          },
          1.0f,
          0.5f,
          { 0.25f, -0.75f, 0.375f, 1.0f, 0.0f, -0.4f } },
    };
    for (const auto& c : cases)
    {
        auto p = quietParams();
        c.set (p);
        kv::ModFrame frame;
        frame.sums[3] = 99.0f; // the frame is formed from zero
        kv::formModulation (p, c.lfo1, c.lfo2, frame);
        // With LFO 1 at 1 and LFO 2 at 0.5, the twelve-route row sums filter 0.5 - 0.25 = 0.25 and
        // FM 0.1 - 0.5 = -0.4.
        for (int d = 0; d < kv::ModFrame::numTargets; ++d)
            EXPECT_NEAR (frame.sums[d], c.expected[(size_t) d], 1.0e-6f) << c.name << ", target " << d;
    }
}

TEST (ModulationRoutes, MacrosClampTheEffectiveAmounts)
{
    struct Case
    {
        const char* name;
        float base, macro;
        float kv::ModFrame::*amount;
        float expected;
    };
    // Macro math: chorus 0.2 + 0.5 × 0.3 = 0.35, room from SPACE 1 alone is 0.3, drive 0.1 + 0.2 ×
    // 0.5 = 0.2. Caps are 0.7 for chorus, 0.65 for echo and room, and 1 for drive.
    const Case cases[] = {
        { "chorus at its top stays 0.7", 0.7f, 1.0f, &kv::ModFrame::chorusEff, 0.7f },
        { "chorus plus SPACE", 0.2f, 0.5f, &kv::ModFrame::chorusEff, 0.35f },
        { "echo capped at 0.65", 0.6f, 1.0f, &kv::ModFrame::delayEff, 0.65f },
        { "room from SPACE alone", 0.0f, 1.0f, &kv::ModFrame::spaceEff, 0.3f },
        { "room capped at 0.65", 0.5f, 1.0f, &kv::ModFrame::spaceEff, 0.65f },
        { "drive plus BITE", 0.1f, 0.2f, &kv::ModFrame::driveEff, 0.2f },
        { "drive capped at 1", 0.8f, 1.0f, &kv::ModFrame::driveEff, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto p = quietParams();
        p.chorus = p.delay = p.space = p.drive = c.base;
        p.macroSpace = p.macroBite = c.macro;
        kv::ModFrame frame;
        kv::formModulation (p, 0.0f, 0.0f, frame);
        EXPECT_NEAR (frame.*c.amount, c.expected, 1.0e-6f) << c.name;
    }
}

TEST (ModulationRoutes, UnroutedLfoIsDetected)
{
    auto p = quietParams();
    EXPECT_FALSE (kv::lfo1Routed (p));
    EXPECT_FALSE (kv::lfo2Routed (p));
    // MOTION alone routes both LFOs; a parallel route on LFO 2 marks only LFO 2.
    p.macroMotion = 0.1f;
    EXPECT_TRUE (kv::lfo1Routed (p));
    EXPECT_TRUE (kv::lfo2Routed (p));
    p = quietParams();
    p.lfo2FM = -0.2f;
    EXPECT_FALSE (kv::lfo1Routed (p));
    EXPECT_TRUE (kv::lfo2Routed (p));
}

namespace
{
void renderSamples (kv::Engine& e, int n)
{
    for (int i = 0; i < n; ++i)
    {
        float l = 0.0f, r = 0.0f;
        e.render (l, r);
    }
}
} // namespace

// One time constant of each one-pole: 15 ms for the cutoff, 10 ms for the rest.
TEST (Smoothing, TimeConstantsAtTwoRates)
{
    struct Case
    {
        const char* name;
        float kv::Params::*param;
        float kv::Engine::*smoothed;
        float from, to;
        double seconds;
    };
    const Case cases[] = {
        { "cutoff", &kv::Params::cutoff, &kv::Engine::cutoffSmooth, 100.0f, 10000.0f, 0.015 },
        { "gain", &kv::Params::gain, &kv::Engine::gainSmooth, 0.0f, 1.0f, 0.010 },
        { "morph", &kv::Params::morph, &kv::Engine::morphSmooth, 1.0f, 0.0f, 0.010 },
        { "position", &kv::Params::wavePosition, &kv::Engine::positionSmooth, 0.0f, 1.0f, 0.010 },
        { "width", &kv::Params::stereoWidth, &kv::Engine::widthSmooth, 1.0f, 0.0f, 0.010 },
    };
    for (double sr : { 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            kv::Engine e;
            e.params.*c.param = c.from;
            e.prepare (sr);
            // prepare sets every smoothed value straight to its parameter, with no glide.
            EXPECT_EQ (e.*c.smoothed, c.from) << c.name << " jumps on reset";
            e.params.*c.param = c.to;
            // One time constant is 720 samples at 48 kHz for the cutoff. Reaching 1 - e^-1 ≈ 0.632
            // at both rates shows the coefficient scales with the sample rate.
            renderSamples (e, (int) std::lround (c.seconds * sr));
            const double fraction = ((double) (e.*c.smoothed) - c.from) / ((double) c.to - c.from);
            EXPECT_NEAR (fraction, 1.0 - std::exp (-1.0), 0.002) << c.name << " at " << sr;
        }
}

TEST (Smoothing, BankCrossfadeSnapsToItsTarget)
{
    kv::Engine e;
    e.prepare (48000.0);
    EXPECT_EQ (e.bankSmooth, 0.0f);
    e.params.waveBank = 1;
    renderSamples (e, 480);
    // 480 samples is 10 ms at 48 kHz, one time constant.
    EXPECT_NEAR (e.bankSmooth, 1.0f - std::exp (-1.0f), 0.002f);
    renderSamples (e, 6000);
    // After 6480 samples the fade must equal its target exactly, so it finishes instead of
    // creeping toward it.
    EXPECT_EQ (e.bankSmooth, 1.0f);
    e.params.waveBank = 0;
    e.paramsChanged();
    renderSamples (e, 6500);
    EXPECT_EQ (e.bankSmooth, 0.0f);
    e.params.waveBank = 1;
    e.reset();
    // reset jumps the fade to the new bank without crossfading.
    EXPECT_EQ (e.bankSmooth, 1.0f);
}

// Smoothed values that have arrived rest until the parameters are next checked; a value
// written without `paramsChanged` is still followed within one control interval.
TEST (Smoothing, ResumesAfterAWriteWithoutNotice)
{
    kv::Engine e;
    e.prepare (48000.0);
    renderSamples (e, 100);
    const float arrived = e.cutoffSmooth;
    renderSamples (e, 50);
    // Once arrived, the value stays bit-identical while nothing new has been checked.
    EXPECT_EQ (e.cutoffSmooth, arrived);
    e.params.cutoff = 2.0f * arrived;
    // No paramsChanged call here: the engine re-reads params by itself within controlInterval
    // samples.
    renderSamples (e, kv::Engine::controlInterval);
    EXPECT_GT (e.cutoffSmooth, arrived);
}

TEST (Smoothing, ResetJumpsEverySmoothedValue)
{
    kv::Engine e;
    e.prepare (48000.0);
    e.params.cutoff = 9000.0f;
    e.params.gain = 0.2f;
    e.params.stereoWidth = 1.4f;
    e.params.morph = 0.9f;
    e.params.wavePosition = 0.7f;
    e.params.waveSet = 2;
    renderSamples (e, 10);
    e.reset();
    EXPECT_EQ (e.cutoffSmooth, 9000.0f);
    EXPECT_EQ (e.gainSmooth, 0.2f);
    EXPECT_EQ (e.widthSmooth, 1.4f);
    EXPECT_EQ (e.morphSmooth, 0.9f);
    EXPECT_EQ (e.positionSmooth, 0.7f);
    // reset also settles the wave family crossfade: family and previousFamily both take waveSet
    // and the fade sits at 1.
    EXPECT_EQ (e.family, 2);
    EXPECT_EQ (e.previousFamily, 2);
    EXPECT_EQ (e.familyFade, 1.0f);
}

/*
 * Checks that changing the wave bank or the wave family under a held note fades rather than jumps.
 * A helper renders a low sine, applies the change through a callback at a chosen sample, and
 * returns the largest step near the change relative to the largest steady step. Each case runs
 * twice, once normally and once with the engine's fade state forced to its end, so the contrast
 * shows the fade is what removes the click. The family case also counts the samples the fade
 * takes.
 */
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using kvtest::VoiceRig;

namespace
{
// A low held note whose waveform changes at sample `switchAt`; returns the largest
// sample-to-sample step of the left output in the 40 ms around the change, relative to
// the largest step of the steady waveforms before and well after it.
double stepAroundChange (VoiceRig& rig, int switchAt, const std::function<void (kv::Engine&)>& change)
{
    // A low note moves slowly from sample to sample, so any discontinuity stands out against the
    // steady steps.
    rig.engine.noteOn (1, 24, 1.0f);
    float previous = 0.0f;
    double steadyStep = 0.0, changeStep = 0.0;
    // At 48 kHz, `settle` is half a second: samples this close after the change count toward
    // neither measure.
    const int settle = 24000;
    for (int i = 0; i < switchAt + settle + 4800; ++i)
    {
        if (i == switchAt)
            change (rig.engine);
        const float l = rig.render().first;
        const double step = std::abs (l - previous);
        previous = l;
        // The first 4800 samples (100 ms) are skipped, so the note's onset never counts as a
        // steady step.
        if (i < 4800)
            continue;
        if (i < switchAt || i >= switchAt + settle)
            steadyStep = std::max (steadyStep, step);
        else if (i < switchAt + 1920)
            changeStep = std::max (changeStep, step);
    }
    // A ratio near 1 means the change produced no step larger than the waveform's own.
    return changeStep / steadyStep;
}

void lowSmoothVoice (kv::Params& p)
{
    p.attack = 0.001f;
    p.sustain = 1.0f;
    p.drive = 0.0f;
    p.sub = 0.0f;
    p.mix = 0.0f;
    // The sine with an open filter and no drive, sub or mix keeps the steady steps small and even.
    p.morph = 1.0f; // classic sine
    p.cutoff = 18000.0f;
    p.filterEnv = 0.0f;
    p.wavePosition = 0.6f;
}
} // namespace

TEST (WaveCrossfade, BankSwitchFadesWithoutAClick)
{
    const int switchAt = 10000;
    VoiceRig faded (48000.0, lowSmoothVoice);
    const double fadedRatio = stepAroundChange (faded, switchAt, [] (kv::Engine& e) {
        e.params.waveBank = 1;
        e.paramsChanged();
    });

    VoiceRig jumped (48000.0, lowSmoothVoice);
    const double jumpRatio = stepAroundChange (jumped, switchAt, [] (kv::Engine& e) {
        e.params.waveBank = 1;
        e.paramsChanged();
        // Setting `bankSmooth` to 1 marks the bank fade as finished, so the new bank sounds at
        // once.
        e.bankSmooth = 1.0f;
    });
    EXPECT_LT (fadedRatio, 1.1);
    EXPECT_GT (jumpRatio, 3.0) << "an unfaded switch would click here";
}

TEST (WaveCrossfade, FamilySwitchFadesOverTwelveMilliseconds)
{
    const int switchAt = 10000;
    auto spectral = [] (kv::Params& p) {
        lowSmoothVoice (p);
        p.waveBank = 1;
        p.waveSet = 3;
    };
    VoiceRig faded (48000.0, spectral);
    const double fadedRatio = stepAroundChange (faded, switchAt, [] (kv::Engine& e) {
        e.params.waveSet = 1;
        e.paramsChanged();
    });

    VoiceRig jumped (48000.0, spectral);
    const double jumpRatio = stepAroundChange (jumped, switchAt, [] (kv::Engine& e) {
        e.params.waveSet = 1;
        e.paramsChanged();
        // Making the family and previous family equal leaves nothing to crossfade.
        e.family = e.previousFamily = 1;
    });
    EXPECT_LT (fadedRatio, 1.1);
    EXPECT_GT (jumpRatio, 3.0) << "an unfaded switch would click here";

    VoiceRig timing (48000.0, spectral);
    timing.render();
    timing.engine.params.waveSet = 0;
    timing.engine.paramsChanged();
    timing.render();
    // After one render the engine has recorded set 3 as the family it is leaving.
    EXPECT_EQ (timing.engine.previousFamily, 3);
    EXPECT_EQ (timing.engine.family, 0);
    int samples = 1;
    // The count stops at 10000, so a fade that never finishes cannot hang the test.
    while (timing.engine.familyFade < 1.0f && samples < 10000)
    {
        timing.render();
        ++samples;
    }
    // 12 ms at 48 kHz is 0.012 × 48000 = 576 samples.
    EXPECT_NEAR (samples, 576, 1); // 12 ms at 48 kHz
}

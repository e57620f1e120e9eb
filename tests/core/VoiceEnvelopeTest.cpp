/*
 * Tests the amplitude, filter and pitch envelopes of a voice through `VoiceRig`, which builds an
 * engine at a given rate with parameters set by a lambda and renders it one sample or several at a
 * time. Each test sets times and levels, plays a note, renders a counted number of samples, and
 * compares the stage, level or coefficients with values worked out from rate × time.
 * `samplesInStage` counts how many samples the amplitude envelope stays in a stage, so stage
 * lengths can be measured in samples. The last test checks that coefficients changed without
 * notice, or by a new rate, catch up within one control interval.
 */
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

using kv::Envelope;
using kvtest::VoiceRig;

namespace
{
// Samples until the amplitude envelope leaves `stage`, at most `limit`.
int samplesInStage (VoiceRig& rig, int stage, int limit)
{
    // The count stops at `limit` if the stage is never left, so a stuck envelope shows up as
    // `limit` rather than hanging the test.
    int n = 0;
    while (rig.voice().ampEnv.stage == stage && n < limit)
    {
        rig.render();
        ++n;
    }
    return n;
}
} // namespace

TEST (AmpEnvelope, AttackRisesLinearlyOverItsLengthInSamples)
{
    struct Case
    {
        double rate;
        float attack;
        int samples;
    };
    // 0.001 s at 44100 Hz is 44.1 samples, so the 45th step reaches 1. 0.01 s at 48000 Hz is 480
    // samples. 0.00001 s at 44100 Hz is 0.441 samples, which becomes one step because the length
    // is held at no less than 1.
    const Case cases[] {
        { 44100.0, 0.001f, 45 }, // step 1/44.1
        { 48000.0, 0.01f, 480 },
        { 44100.0, 0.00001f, 1 }, // shorter than a sample: one step
    };
    for (const auto& c : cases)
    {
        VoiceRig rig (c.rate, [&] (kv::Params& p) { p.attack = c.attack; });
        rig.engine.noteOn (1, 60, 1.0f);
        rig.render();
        // The first rendered sample adds 1 / (attack × rate), e.g. 1 / 44.1 ≈ 0.0227, and the
        // level is capped at 1 when the attack is shorter than a sample.
        EXPECT_FLOAT_EQ (rig.voice().ampEnv.level, std::min (1.0f, (float) (1.0 / std::max (c.attack * c.rate, 1.0))));
        // The +1 counts the sample already rendered after note-on.
        EXPECT_EQ (1 + samplesInStage (rig, Envelope::attack, 1000000), c.samples) << c.attack;
        EXPECT_EQ (rig.voice().ampEnv.level, 1.0f);
    }
}

TEST (AmpEnvelope, DecayEndsAtSustainAndSustainHoldsUntilRelease)
{
    {
        VoiceRig rig (48000.0, [] (kv::Params& p) {
            p.sustain = 1.0f;
            p.attack = 0.001f;
        });
        rig.engine.noteOn (1, 60, 1.0f);
        samplesInStage (rig, Envelope::attack, 1000);
        EXPECT_EQ (rig.voice().ampEnv.stage, Envelope::decay);
        rig.render();
        EXPECT_EQ (rig.voice().ampEnv.stage, Envelope::sustain) << "sustain 1 ends the decay at once";
    }
    {
        VoiceRig rig (48000.0, [] (kv::Params& p) {
            p.sustain = 0.0f;
            p.attack = 0.001f;
            p.decay = 0.01f;
        });
        rig.engine.noteOn (1, 60, 1.0f);
        samplesInStage (rig, Envelope::attack, 1000);
        // A decay of 0.01 s at 48000 Hz falls to sustain 0 in about 480 samples.
        EXPECT_NEAR (samplesInStage (rig, Envelope::decay, 100000), 480, 1);
        // A further second at level 0 shows that sustain holds and does not turn into release.
        rig.render (48000);
        EXPECT_EQ (rig.voice().ampEnv.stage, Envelope::sustain);
        EXPECT_EQ (rig.voice().ampEnv.level, 0.0f);
        EXPECT_TRUE (rig.voice().sounding()) << "a silent sustain still holds the voice";
    }
}

TEST (AmpEnvelope, ReleaseRunsLinearlyOverItsFullLengthFromAnyLevel)
{
    struct Case
    {
        float release;
        float attack;
        float sustain;
        int holdSamples;
        int releaseSamples;
        int tolerance; // float steps drift: a long release from an odd level may end a little early
    };
    // Case 1 releases from 1 over 6 s × 48000 = 288000 samples. Case 2 releases from 0.7, where
    // drift may cut up to 1500 samples. Case 3 lets go after 4800 samples of a 1 s attack, at
    // about 0.1, and releases over 0.5 s = 24000 samples.
    const Case cases[] {
        { 6.0f, 0.001f, 1.0f, 200, 288000, 0 },
        { 6.0f, 0.001f, 0.7f, 2000, 288000, 1500 },
        { 0.5f, 1.0f, 0.7f, 4800, 24000, 0 }, // note off during attack: from the level reached
    };
    for (const auto& c : cases)
    {
        VoiceRig rig (48000.0, [&] (kv::Params& p) {
            p.release = c.release;
            p.attack = c.attack;
            p.sustain = c.sustain;
        });
        rig.engine.noteOn (1, 60, 1.0f);
        rig.render (c.holdSamples);
        const float from = rig.voice().ampEnv.level;
        rig.engine.noteOff (1, 60);
        // The step is the level at note-off divided by the release length in samples, so the
        // release lasts its full length whatever the level it starts from.
        EXPECT_FLOAT_EQ (rig.voice().ampEnv.releaseStep, from / (float) c.releaseSamples);
        rig.render (c.releaseSamples / 2);
        EXPECT_NEAR (rig.voice().ampEnv.level, from * 0.5f, from * 5e-3f) << "linear, within float drift";
        // Half the release has already been rendered, so only the rest is counted here.
        int samples = c.releaseSamples / 2 + samplesInStage (rig, Envelope::release, c.releaseSamples);
        EXPECT_LE (samples, c.releaseSamples);
        EXPECT_GE (samples, c.releaseSamples - c.tolerance) << c.sustain;
        EXPECT_FALSE (rig.voice().sounding());
    }
}

// A release of 0.01 s is 480 samples, so 1000 samples finish the voice, and every field checked
// below must be back at its idle value.
TEST (AmpEnvelope, FinishedVoiceReturnsToIdleDefaults)
{
    VoiceRig rig (48000.0, [] (kv::Params& p) {
        p.release = 0.01f;
        p.comb = 0.5f;
        p.glide = 0.1f;
    });
    rig.engine.noteOn (3, 70, 0.9f);
    rig.render (100);
    rig.engine.noteOff (3, 70);
    rig.render (1000);
    const auto& v = rig.voice();
    EXPECT_EQ (v.note, -1);
    EXPECT_EQ (v.channel, 1);
    EXPECT_EQ (v.startOrder, 0u);
    EXPECT_FALSE (v.gate);
    EXPECT_EQ (v.velocity, 0.0f);
    EXPECT_EQ (v.pitch, 60.0f);
    EXPECT_EQ (v.filterEnv.stage, Envelope::idle);
    EXPECT_EQ (v.combWrite, 0u);
    EXPECT_EQ (v.combBuffer[5], 0.0f);
}

TEST (FilterEnvelope, LegacyDecayFallsByTheDecayCoefficientAndIgnoresNoteOff)
{
    VoiceRig rig (48000.0, [] (kv::Params& p) {
        p.decay = 0.2f;
        p.filterEnvMode = 0;
    });
    rig.engine.noteOn (1, 60, 1.0f);
    rig.render (100);
    rig.engine.noteOff (1, 60);
    rig.render (100);
    // The legacy filter envelope multiplies by exp(-1 / (rate × decay)) each sample; at 0.2 s and
    // 48000 Hz that is a time constant of 9600 samples. After 200 samples the value is c^200,
    // whatever note-off did at sample 100.
    const float c = (float) std::exp (-1.0 / (48000.0 * 0.2));
    EXPECT_EQ (rig.engine.decayCoeff, c);
    float expected = 1.0f;
    for (int i = 0; i < 200; ++i)
        expected *= c;
    EXPECT_FLOAT_EQ (rig.voice().filterEnvValue, expected);
}

TEST (FilterEnvelope, AdsrSettlesAtItsSustainAndIsZeroOnceReleased)
{
    VoiceRig rig (48000.0, [] (kv::Params& p) {
        p.filterEnvMode = 1;
        p.filterAttack = 0.001f;
        p.filterDecay = 0.01f;
        p.filterSustain = 0.5f;
        p.filterRelease = 0.01f;
        p.release = 1.0f;
        p.filterEnv = 2.0f;
        p.cutoff = 1000.0f;
    });
    rig.engine.noteOn (1, 60, 1.0f);
    // Attack (48 samples) and decay (480 samples) are long over by then, so the value has settled
    // at the 0.5 sustain.
    rig.render (2001); // the next control tick lands on sample 2001
    EXPECT_EQ (rig.voice().filterEnvValue, 0.5f);
    // g is tan(π f / rate) at f = 2000 Hz, the prewarped filter coefficient.
    EXPECT_FLOAT_EQ (rig.voice().filterG, (float) std::tan (M_PI * 2000.0 / 48000.0)) << "one octave above cutoff";
    rig.engine.noteOff (1, 60);
    // A filter release of 0.01 s is 480 samples, and one more sample shows the stage has reached
    // idle.
    rig.render (481);
    EXPECT_EQ (rig.voice().filterEnv.stage, Envelope::idle);
    EXPECT_EQ (rig.voice().filterEnvValue, 0.0f);
    EXPECT_TRUE (rig.voice().sounding()) << "the filter envelope does not end the voice";
}

TEST (PitchEnvelopes, ZapDecaysAndGlideMovesTowardTheNote)
{
    VoiceRig rig (48000.0, [] (kv::Params& p) {
        p.pitchEnv = 12.0f;
        p.pitchDecay = 0.05f;
        p.glide = 0.1f;
    });
    rig.engine.noteOn (1, 57, 1.0f);
    rig.render();
    // After one sample the zap factor is exp(-1 / (48000 × 0.05)). The frequency is 440 Hz shifted
    // by (57 - 69) plus 12 × zap semitones, so the 12 semitones of the zap add to the note's pitch
    // and shrink as the factor decays.
    const double zap = std::exp (-1.0 / (48000.0 * 0.05));
    EXPECT_FLOAT_EQ (rig.voice().pitchZap, (float) zap);
    EXPECT_NEAR (rig.voice().frequency, 440.0 * std::pow (2.0, (-12.0 + zap * 12.0) / 12.0), 1e-3) << "zap adds semitones";

    rig.engine.retargetVoice (0, 69, 1.0f, 0.0f); // as a sequencer slide does
    rig.render (4800);                            // one time constant
    // A glide of 0.1 s is 4800 samples, one time constant, so 12 × e^-1 ≈ 4.41 semitones of the
    // 57-to-69 gap remain.
    EXPECT_NEAR (rig.voice().pitch, 69.0f - 12.0f * std::exp (-1.0f), 0.01f);
}

// The envelope and glide coefficients are formed again only when their inputs move: each
// move (a time written without notice, a new rate) must reach them within a control tick,
// as in an engine that started with the new values.
TEST (PitchEnvelopes, CoefficientsFollowTheirTimesAndTheRate)
{
    // Each move changes either one time in the parameters or the sample rate alone.
    struct Move
    {
        const char* what;
        std::function<void (kv::Params&)> change;
        double rate;
    };
    const Move moves[] = {
        { "decay", [] (kv::Params& p) { p.decay = 0.7f; }, 48000.0 },
        { "pitch decay", [] (kv::Params& p) { p.pitchDecay = 0.3f; }, 48000.0 },
        { "glide", [] (kv::Params& p) { p.glide = 0.25f; }, 48000.0 },
        { "glide off", [] (kv::Params& p) { p.glide = 0.0f; }, 48000.0 },
        { "rate", [] (kv::Params&) {}, 96000.0 },
    };
    kv::Engine moved;
    moved.params.glide = 0.1f;
    moved.prepare (48000.0);
    float l = 0.0f, r = 0.0f;
    for (const auto& m : moves)
    {
        // This snapshot lets the last check prove that the move changed at least one coefficient,
        // so the comparison with a fresh engine is not passed by values that never changed.
        const float before[] = { moved.decayCoeff, moved.pitchDecayCoeff, moved.glideCoeff };
        m.change (moved.params); // no paramsChanged: the control tick must see it
        if (m.rate != moved.sampleRate)
            moved.prepare (m.rate);
        // One control interval of samples has to include a control tick, which is where the
        // coefficients must be formed again.
        for (int n = 0; n < kv::Engine::controlInterval; ++n)
            moved.render (l, r);

        // An engine built from the start with the same parameters and rate, rendered for one
        // sample, gives the reference coefficients.
        kv::Engine fresh;
        fresh.params = moved.params;
        fresh.prepare (m.rate);
        fresh.render (l, r);
        EXPECT_EQ (moved.decayCoeff, fresh.decayCoeff) << m.what;
        EXPECT_EQ (moved.pitchDecayCoeff, fresh.pitchDecayCoeff) << m.what;
        EXPECT_EQ (moved.glideCoeff, fresh.glideCoeff) << m.what;
        const float after[] = { moved.decayCoeff, moved.pitchDecayCoeff, moved.glideCoeff };
        EXPECT_FALSE (std::equal (std::begin (before), std::end (before), std::begin (after))) << m.what << " moved nothing";
    }
}

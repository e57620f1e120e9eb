/*
 * Tests the engine's voice handling at 48 kHz: which voice a note takes and which one it steals,
 * release through note-off, the sustain pedal and panic, the per-channel held-velocity and
 * released tables, input outside the ranges, and reset. Every test gets its own prepared engine,
 * moves it on through the one-sample render and reads the voices back through voiceBank().
 * Channels go into noteOn, noteOff, sustainPedal and panic counted from 1, while the heldVelocity,
 * released, sustain and pitchBend tables are indexed from 0: noteOn (4, 64) shows up in
 * heldVelocity[3][64]. A channel of 0 reaches every channel in panic but is ignored by noteOn and
 * sustainPedal.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

namespace
{
// A fresh engine for each test, prepared at 48000 Hz in SetUp, so that release times in seconds
// turn into sample counts at that rate.
struct EngineFixture : ::testing::Test
{
    kv::Engine engine;
    void SetUp() override { engine.prepare (48000.0); }

    // Throws the output away; it only moves envelopes, smoothers and counters on by one sample per
    // call.
    void renderSamples (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            float l = 0.0f, r = 0.0f;
            engine.render (l, r);
        }
    }

    // Counts a voice as long as sounding() is true, which includes voices still in their release
    // stage.
    int soundingCount() const
    {
        int n = 0;
        for (const auto& v : engine.voiceBank().voices())
            n += v.sounding() ? 1 : 0;
        return n;
    }
};
} // namespace

// Notes 40 to 55 take voices 0 to 15 in order, so voice 0 holds the lowest start order. The 17th
// note takes voice 0 and gets start order 17, even though voice 5 is only releasing.
TEST_F (EngineFixture, SeventeenthNoteStealsTheOldestStartEvenOverAReleasingVoice)
{
    for (int n = 0; n < 16; ++n)
        engine.noteOn (1, 40 + n, 0.8f);
    renderSamples (100);
    engine.noteOff (1, 45); // voice 5 releases but keeps sounding
    renderSamples (1);
    ASSERT_EQ (soundingCount(), 16);

    engine.noteOn (1, 90, 0.8f);
    EXPECT_EQ (engine.voiceBank().voice (0).note, 90);
    EXPECT_EQ (engine.voiceBank().voice (0).startOrder, 17u);
    EXPECT_EQ (engine.voiceBank().voice (5).note, 45);
}

// A hard panic over every channel leaves voices 0 and 1 idle, so the next note lands in voice 0.
// The voice then carries the new channel and note, a pitch equal to the note, an attack stage and
// fixed start phases.
TEST_F (EngineFixture, LowestIdleVoiceIsChosenAndStartsFresh)
{
    engine.noteOn (1, 60, 0.5f);
    engine.noteOn (1, 62, 0.5f);
    engine.panic (0, true);
    engine.noteOn (4, 64, 1.5f);
    const auto& v = engine.voiceBank().voice (0);
    EXPECT_EQ (v.note, 64);
    EXPECT_EQ (v.channel, 4);
    EXPECT_TRUE (v.gate);
    EXPECT_EQ (v.pitch, 64.0f);
    EXPECT_EQ (v.ampEnv.stage, kv::Envelope::attack);
    EXPECT_EQ (v.osc1Phase[1], 0.21);
    EXPECT_EQ (v.osc2Phase[2], 0.69);
    EXPECT_EQ (engine.heldVelocity[3][64], 1.0f); // the table clamps, the voice keeps what it was given
}

// Each noteOn gets its own voice, even for the same note. One noteOff then puts every voice
// holding that note on that channel into release.
TEST_F (EngineFixture, SameNoteTwiceSoundsTwiceAndOneNoteOffReleasesBoth)
{
    engine.noteOn (1, 60, 0.8f);
    engine.noteOn (1, 60, 0.8f);
    renderSamples (10);
    EXPECT_EQ (soundingCount(), 2);
    engine.noteOff (1, 60);
    EXPECT_EQ (engine.voiceBank().voice (0).ampEnv.stage, kv::Envelope::release);
    EXPECT_EQ (engine.voiceBank().voice (1).ampEnv.stage, kv::Envelope::release);
}

// While the pedal is down, a noteOff only clears the gate. The note is marked in released and
// keeps its held velocity. Lifting the pedal starts the release stage and clears the velocity.
TEST_F (EngineFixture, PedalHoldsReleasedNotesUntilLifted)
{
    engine.sustainPedal (1, true);
    engine.noteOn (1, 60, 0.8f);
    renderSamples (2000);
    engine.noteOff (1, 60);
    renderSamples (100);
    EXPECT_FALSE (engine.voiceBank().voice (0).gate);
    EXPECT_NE (engine.voiceBank().voice (0).ampEnv.stage, kv::Envelope::release);
    EXPECT_TRUE (engine.released[0][60]);
    EXPECT_GT (engine.heldVelocity[0][60], 0.0f);

    engine.sustainPedal (1, false);
    EXPECT_EQ (engine.voiceBank().voice (0).ampEnv.stage, kv::Envelope::release);
    EXPECT_EQ (engine.heldVelocity[0][60], 0.0f);
}

// 0.01 s at 48000 Hz gives 480 samples. The step is the level at note-off divided by 480, so the
// level falls to zero in exactly that many samples.
TEST_F (EngineFixture, ReleaseLengthFollowsTheReleaseTime)
{
    engine.params.release = 0.01f;
    engine.noteOn (1, 60, 0.8f);
    renderSamples (100);
    engine.noteOff (1, 60);
    const auto& env = engine.voiceBank().voice (0).ampEnv;
    EXPECT_EQ (env.releaseSamples, 480);
    EXPECT_FLOAT_EQ (env.releaseStep, env.level / 480.0f);
}

// A hard panic on channel 3 silences only voice 0. It clears index 2 of the velocity and sustain
// tables and leaves channel 4's voice and table alone. The soft panic over all channels that
// follows puts the remaining voice into release instead of cutting it off.
TEST_F (EngineFixture, PanicOnOneChannelLeavesTheOthers)
{
    engine.noteOn (3, 60, 0.8f);
    engine.noteOn (4, 62, 0.8f);
    engine.sustainPedal (3, true);
    engine.pitchBend[2] = 1.0f;
    renderSamples (10);

    engine.panic (3, true);
    EXPECT_FALSE (engine.voiceBank().voice (0).sounding());
    EXPECT_TRUE (engine.voiceBank().voice (1).sounding());
    EXPECT_EQ (engine.heldVelocity[2][60], 0.0f);
    EXPECT_GT (engine.heldVelocity[3][62], 0.0f);
    EXPECT_FALSE (engine.sustain[2]);
    EXPECT_EQ (engine.pitchBend[2], 1.0f); // panic never touches the bend

    engine.panic (0, false); // soft: release stages run
    EXPECT_EQ (engine.voiceBank().voice (1).ampEnv.stage, kv::Envelope::release);
    EXPECT_EQ (engine.heldVelocity[3][62], 0.0f);
}

// Channels 0 and 17 and notes 128 and -1 all fall outside 1–16 and 0–127. No voice sounds, and the
// start counter stays at 0, so no voice was ever started.
TEST_F (EngineFixture, OutOfRangeChannelsAndNotesAreIgnored)
{
    engine.noteOn (0, 60, 0.8f);
    engine.noteOn (17, 60, 0.8f);
    engine.noteOn (1, 128, 0.8f);
    engine.noteOn (1, -1, 0.8f);
    engine.noteOff (17, 60);
    engine.sustainPedal (0, true);
    EXPECT_EQ (soundingCount(), 0);
    EXPECT_EQ (engine.voiceBank().lastStartOrder(), 0u);
}

// With arp on, a key only records its velocity. Nothing sounds, and before any render lastStep
// still holds noStep.
TEST_F (EngineFixture, MovementOnMeansKeysStartNoVoiceThemselves)
{
    engine.params.arp = 1;
    engine.noteOn (1, 60, 0.8f);
    EXPECT_EQ (soundingCount(), 0);
    EXPECT_GT (engine.heldVelocity[0][60], 0.0f);
    EXPECT_EQ (engine.lastStep, kv::Engine::noStep);
}

// After five samples the smoother has not reached 5000 yet. reset() makes it equal to the
// parameter, zeroes the sample counter and puts randomState back to its fixed seed.
TEST_F (EngineFixture, ResetJumpsSmoothedValuesToTheParameters)
{
    engine.params.cutoff = 5000.0f;
    renderSamples (5);
    EXPECT_NE (engine.cutoffSmooth, 5000.0f);
    engine.reset();
    EXPECT_EQ (engine.cutoffSmooth, 5000.0f);
    EXPECT_EQ (engine.sampleCounter, 0u);
    EXPECT_EQ (engine.randomState, 0x87654321u);
}

// Release is 480 samples at 48000 Hz, so 481 renders after the note-off are enough for the voice
// to go idle. An idle voice is back at note -1, channel 1 and pitch 60, whatever channel it played
// on.
TEST_F (EngineFixture, VoiceGoesIdleWithDefaultsAfterItsRelease)
{
    engine.params.release = 0.01f;
    engine.noteOn (2, 70, 0.8f);
    renderSamples (200);
    engine.noteOff (2, 70);
    renderSamples (481);
    const auto& v = engine.voiceBank().voice (0);
    EXPECT_FALSE (v.sounding());
    EXPECT_EQ (v.note, -1);
    EXPECT_EQ (v.channel, 1);
    EXPECT_EQ (v.pitch, 60.0f);
}

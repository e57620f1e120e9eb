// The pattern sequencer: figures on the lowest held key, accents, rests, the melody
// octave climb and the slide that hands a sounding voice on to the next note.

#include "MovementFixture.h"
#include "engine/Patterns.h"
#include "shell/ParameterTable.h"

#include <string>

// Joining the pattern names with '|' must give the arpPattern choice string exactly, so choice i
// selects `kv::patterns[i]`.
TEST (Patterns, NamesAreTheSequenceChoicesInOrder)
{
    std::string choices = kv::specs[(size_t) kv::paramIndex ("arpPattern")].choices;
    std::string joined;
    for (const auto& p : kv::patterns)
        joined += (joined.empty() ? "" : "|") + std::string (p.name);
    EXPECT_EQ (joined, choices);
}

// With 6000 samples per sixteenth at 120 BPM (0.125 s), the fixture runs at 48000 Hz.
TEST_F (MovementTest, AcidCoilAccentsAndSlidesIntoStepFiveWithoutANewAttack)
{
    // 120 BPM, 1/16: a step is exactly 6000 samples.
    engine.params.arpRate = 1;
    engine.params.accent = 1.0f;
    engine.params.arpPattern = 0;
    useMode (0, 1);
    engine.transport (120.0, 0.0, true, true);
    engine.noteOn (1, 45, 1.0f);

    render (1);
    EXPECT_EQ (engine.voiceBank().voice (0).accentFlag, 1.0f);
    // Rendering up to one sample before 4 × 6000 plays steps 1 to 4, which start at samples 0,
    // 6000, 12000 and 18000.
    render (4 * 6000 - 1);
    ASSERT_EQ (starts.size(), 4u);
    const int notes[] = { 45, 45, 57, 45 };
    // With the accent knob at 1, accented steps keep the key's full velocity and the others play
    // at 0.8 of it.
    const float velocities[] = { 1.0f, 0.8f, 1.0f, 0.8f };
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (starts[k].sample, (int64_t) k * 6000);
        EXPECT_EQ (starts[k].note, notes[k]);
        EXPECT_FLOAT_EQ (starts[k].velocity, velocities[k]);
    }

    // Step 4 slides: it is still held past its gate, right up to step 5.
    const int sliding = voicePlaying (45);
    ASSERT_GE (sliding, 0);
    EXPECT_TRUE (voice (sliding).gate);
    EXPECT_TRUE (engine.slideArmed);
    // The level is captured so the test can show the slide keeps the envelope running rather than
    // restarting it; 0.99 allows for a small move of the envelope over that sample.
    const float levelBefore = voice (sliding).ampEnv.level;

    render (1); // step 5: the same voice moves to 52
    EXPECT_EQ (starts.size(), 4u);
    const auto moved = voice (sliding);
    EXPECT_EQ (moved.note, 52);
    EXPECT_FLOAT_EQ (moved.velocity, 0.8f);
    EXPECT_EQ (moved.accentFlag, 0.0f);
    EXPECT_EQ (moved.controlCounter, 1); // recomputed on the hand-over sample
    EXPECT_GE (moved.ampEnv.level, levelBefore * 0.99f);
    EXPECT_EQ (engine.movementNote, 52);
    EXPECT_FALSE (engine.slideArmed);

    // The gate is 65% of a step: 6000 × 65 / 100 = 3900 samples, plus one so the gate has closed.
    render (6000 * 65 / 100 + 1); // step 5 does not slide: its gate ends it
    EXPECT_FALSE (voice (sliding).gate);
}

TEST_F (MovementTest, SlideIntoARestEndsTheNoteWhereTheRestBegins)
{
    // "Rubber Steps": step 7 slides, step 8 is a rest.
    engine.params.arpRate = 1;
    engine.params.arpPattern = 4;
    useMode (0, 1);
    engine.transport (120.0, 0.0, true, true);
    engine.noteOn (1, 45, 1.0f);
    // 7 × 6000 samples play steps 1 to 7, and step 7's slide holds the gate up to the first sample
    // of step 8.
    render (7 * 6000);
    const int held = voicePlaying (45);
    ASSERT_GE (held, 0);
    EXPECT_TRUE (voice (held).gate);

    render (1);
    EXPECT_FALSE (voice (held).gate);
    EXPECT_EQ (voice (held).ampEnv.stage, kv::Envelope::release);
    EXPECT_EQ (engine.movementNote, -1);
    EXPECT_FALSE (engine.slideArmed);
}

TEST_F (MovementTest, SequenceStepsPickTheirNotes)
{
    struct Case
    {
        const char* name;
        int sequenceMode, pattern, octaves, key;
        int64_t step;
        int note; // -1: silent
    };
    // Fields: the sequence mode passed to `useMode`, the pattern, the octave count, the held key,
    // the step index given to `triggerSequence`, and the expected note. In the melody climb with
    // key 48 and 3 octaves, bars 0, 1 and 2 add 0, 12 and 24 semitones, and bar 3 wraps back to
    // 48. Step -16 falls in the bar with 72, while step -1 still counts as bar 0. Key 120 plus the
    // +12 step gives 132, which is clamped to 127, and pattern 12 is clamped to the last pattern.
    const Case cases[] = {
        { "melody climbs: bar 1", 2, 3, 3, 48, 0, 48 },
        { "melody climbs: bar 2", 2, 3, 3, 48, 16, 60 },
        { "melody climbs: bar 3", 2, 3, 3, 48, 32, 72 },
        { "melody climbs: bar 4 starts over", 2, 3, 3, 48, 48, 48 },
        { "melody climbs: step 7 of bar 3", 2, 3, 3, 48, 38, 96 },
        { "melody: the bar before zero", 2, 3, 3, 48, -16, 72 },
        { "melody: steps just before zero belong to bar 0", 2, 3, 3, 48, -1, 60 },
        { "acid ignores the bar", 1, 3, 3, 48, 16, 48 },
        { "above the top plays 127", 1, 0, 1, 120, 2, 127 },
        { "rest", 1, 2, 1, 48, 1, -1 },
        { "slide bit on a rest does nothing", 1, 7, 1, 48, 6, -1 },
        { "pattern clamped to the last", 1, 12, 1, 48, 2, 60 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.params.arpPattern = c.pattern;
        engine.params.arpOctaves = c.octaves;
        useMode (0, c.sequenceMode);
        engine.noteOn (1, c.key, 1.0f);
        // `triggerSequence` plays one step at once, with no rendering, so `movementNote` can be
        // read straight after it.
        engine.triggerSequence (c.step);
        EXPECT_EQ (engine.movementNote, c.note);
        // A voice sounds the expected note exactly when the step is not a rest.
        EXPECT_EQ (voicePlaying (c.note) >= 0, c.note >= 0);
        if (c.note < 0)
        {
            EXPECT_FALSE (engine.slideArmed);
        }
    }
}

// Keys 52 and 40 are held, so the root is 40; step index 2 adds 12 and gives 52 on channel 2,
// which is the channel of key 40. The velocity is 0.8 × 0.5 = 0.4.
TEST_F (MovementTest, RootIsTheLowestHeldKeyAndMovesWhenItIsLetGo)
{
    engine.params.arpPattern = 0; // step 3 is +12
    useMode (0, 1);
    engine.noteOn (1, 52, 1.0f);
    engine.noteOn (2, 40, 0.5f);
    engine.triggerSequence (2);
    EXPECT_EQ (engine.movementNote, 52);
    EXPECT_EQ (engine.movementChannel, 2);
    EXPECT_FLOAT_EQ (voice (voicePlaying (52, 2)).velocity, 0.4f); // accent knob at 0: 0.8 of the key

    // With 40 released, 52 is the root; step 3 plays it on channel 1 and is the second voice
    // start.
    engine.noteOff (2, 40);
    engine.triggerSequence (3);
    EXPECT_EQ (engine.movementNote, 52);
    EXPECT_EQ (engine.movementChannel, 1);
    EXPECT_EQ (engine.voiceBank().lastStartOrder(), 2u);

    // Releasing the last key clears `movementNote` at once, and step 4 then starts no voice, so
    // the start order stays at 2.
    engine.noteOff (1, 52);
    EXPECT_EQ (engine.movementNote, -1);
    engine.triggerSequence (4);
    EXPECT_EQ (engine.movementNote, -1);
    EXPECT_EQ (engine.voiceBank().lastStartOrder(), 2u);
}

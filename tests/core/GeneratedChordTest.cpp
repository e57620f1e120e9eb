// The Melody Lab's voice entry: groups of notes on channel 16, with legato hand-over.

#include "MovementFixture.h"

#include <array>

namespace
{
// Notes of voices on the melody channel whose gate is open, in voice order. Releasing voices drop
// out through the gate check.
std::vector<int> groupNotes (const kv::Engine& e)
{
    std::vector<int> notes;
    for (const auto& v : e.voiceBank().voices())
        if (v.sounding() && v.gate && v.channel == kv::Engine::melodyChannel)
            notes.push_back (v.note);
    return notes;
}
} // namespace

TEST_F (MovementTest, LegatoChordsGlideTheSoundingGroupAndCountZeroSilencesIt)
{
    // This voice takes voice 0, so the four-note group fills voices 1 to 4.
    engine.startVoice (2, 40, 1.0f); // another channel: never part of the group
    // The arguments are the notes, how many of them to use, the velocity, legato, and a last value
    // that shows up as each voice's accentFlag.
    engine.generatedChord ({ 60, 64, 67, 71 }, 4, 0.7f, false, 0.0f);
    render (64);
    ASSERT_EQ (groupNotes (engine), (std::vector<int> { 60, 64, 67, 71 }));
    const uint64_t started = engine.voiceBank().lastStartOrder();

    // A legato chord of the same size retunes voices 1 to 4 in place. No start order is used up,
    // each voice takes the new velocity and accent, and its control counter goes back to 0.
    engine.generatedChord ({ 62, 65, 69, 72 }, 4, 0.9f, true, 1.0f);
    EXPECT_EQ (engine.voiceBank().lastStartOrder(), started) << "four notes over four voices: no new attack";
    EXPECT_EQ (groupNotes (engine), (std::vector<int> { 62, 65, 69, 72 }));
    for (int i = 1; i <= 4; ++i)
    {
        EXPECT_FLOAT_EQ (engine.voiceBank().voice (i).velocity, 0.9f);
        EXPECT_EQ (engine.voiceBank().voice (i).accentFlag, 1.0f);
        EXPECT_EQ (engine.voiceBank().voice (i).controlCounter, 0);
    }

    // A count of 2 uses only the first two notes. Voices 3 and 4 are released, and no voice
    // starts.
    engine.generatedChord ({ 50, 53, 0, 0 }, 2, 0.9f, true, 0.0f);
    EXPECT_EQ (engine.voiceBank().lastStartOrder(), started);
    EXPECT_EQ (groupNotes (engine), (std::vector<int> { 50, 53 }));
    EXPECT_EQ (engine.voiceBank().voice (3).ampEnv.stage, kv::Envelope::release);
    EXPECT_EQ (engine.voiceBank().voice (4).ampEnv.stage, kv::Envelope::release);

    // A count of 0 releases the whole group and leaves the channel 2 voice gated.
    engine.generatedChord ({ 0, 0, 0, 0 }, 0, 0.9f, true, 0.0f);
    EXPECT_EQ (engine.voiceBank().lastStartOrder(), started);
    EXPECT_TRUE (groupNotes (engine).empty());
    EXPECT_TRUE (engine.voiceBank().voice (0).gate) << "channel 2 is left alone";
}

TEST_F (MovementTest, ChordsWithoutLegatoOrBeyondTheGroupStartNewVoices)
{
    for (int n : { 48, 50, 52, 53, 55 }) // five on channel 16: the fifth is one too many
        engine.startVoice (kv::Engine::melodyChannel, n, 1.0f);
    render (16);

    // Five voices hold start orders 1 to 5. The legato chord retunes four of them, releases the
    // fifth (voice 4) and starts nothing, so the counter stays at 5.
    engine.generatedChord ({ 60, 62, 64, 65 }, 4, 0.5f, true, 0.0f);
    EXPECT_EQ (engine.voiceBank().lastStartOrder(), 5u);
    EXPECT_EQ (engine.voiceBank().voice (4).ampEnv.stage, kv::Envelope::release);
    EXPECT_EQ (groupNotes (engine), (std::vector<int> { 60, 62, 64, 65 }));

    // Without legato, both notes start new voices, which moves the counter from 5 to 7, and the
    // old group is released.
    engine.generatedChord ({ 70, 72, 0, 0 }, 2, 0.5f, false, 1.0f);
    EXPECT_EQ (engine.voiceBank().lastStartOrder(), 7u);
    EXPECT_EQ (groupNotes (engine), (std::vector<int> { 70, 72 }));
    // Every voice that is still gated was started by the last call, so each one carries its accent
    // of 1.
    for (const auto& v : engine.voiceBank().voices())
    {
        EXPECT_TRUE (! v.gate || v.accentFlag == 1.0f) << "note " << v.note;
    }
}

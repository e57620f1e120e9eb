// The arpeggiator's note order, its gate and the held-note rules it reads.

#include "MovementFixture.h"

#include <cmath>
#include <utility>

namespace
{
struct Key
{
    int channel;
    int note;
};

// arp is the mode handed to useMode, and octaves is written to arpOctaves. notes is the exact
// order of step notes expected from the first step on.
struct OrderCase
{
    const char* name;
    int arp;
    int octaves;
    std::vector<Key> keys;
    std::vector<int> notes;
};
} // namespace

TEST_F (MovementTest, ArpeggiatorWalksTheHeldOrder)
{
    // Two keys over two octaves sort to 48, 55, add 60, 67 an octave up, then turn back without
    // repeating 67 or 48. In the last case 110 + 24 = 134 is played as 127.
    const OrderCase cases[] = {
        { "up/down, one key", 2, 1, { { 1, 60 } }, { 60, 60, 60, 60 } },
        { "up/down, two keys, two octaves", 2, 2, { { 1, 55 }, { 1, 48 } }, { 48, 55, 60, 67, 60, 55, 48, 55, 60 } },
        { "up/down, three keys: no repeats at the turns", 2, 1, { { 1, 67 }, { 1, 60 }, { 1, 64 } }, { 60, 64, 67, 64, 60, 64, 67 } },
        { "up, two keys, three octaves", 1, 3, { { 1, 64 }, { 1, 60 } }, { 60, 64, 72, 76, 84, 88, 60 } },
        { "up, same key on two channels plays twice", 1, 1, { { 2, 60 }, { 1, 64 }, { 1, 60 } }, { 60, 60, 64, 60, 60, 64 } },
        { "up, octaves beyond the top play 127", 1, 3, { { 1, 110 } }, { 110, 122, 127, 110 } },
    };
    for (const auto& c : cases)
    {
        // starts is cleared per case, so startedNotes compares only this case's steps.
        SCOPED_TRACE (c.name);
        engine.params.arpOctaves = c.octaves;
        useMode (c.arp);
        starts.clear();
        for (const auto& k : c.keys)
            engine.noteOn (k.channel, k.note, 0.9f);
        renderStarts (c.notes.size());
        EXPECT_EQ (startedNotes(), c.notes);
    }
}

TEST_F (MovementTest, HeldOrderTakesChannelsAscendingWithinANoteAndKeepsTheirVelocity)
{
    // Channel 3 is pressed first, yet channel 1 plays first: equal notes are ordered by channel,
    // and each step keeps its own key's velocity.
    useMode (1);
    engine.noteOn (3, 60, 0.3f);
    engine.noteOn (1, 60, 0.7f);
    renderStarts (2);
    ASSERT_EQ (starts.size(), 2u);
    EXPECT_EQ (starts[0].channel, 1);
    EXPECT_FLOAT_EQ (starts[0].velocity, 0.7f);
    EXPECT_EQ (starts[1].channel, 3);
    EXPECT_FLOAT_EQ (starts[1].velocity, 0.3f);
    EXPECT_EQ (engine.voiceBank().voice (1).accentFlag, 0.0f); // the arpeggiator never accents
}

TEST_F (MovementTest, StepsAndGateFollowTheTempoAndRate)
{
    // 90 BPM, "1/16 T": a step every 1/9 s (5333.3 samples); gate 0.5 lasts 1/18 s.
    engine.params.arpRate = 2;
    engine.params.arpGate = 0.5f;
    useMode (1);
    engine.transport (90.0, 0.0, false, false);
    engine.noteOn (1, 60, 1.0f);

    // Samples 0 to 2666 all lie before half the step (2666.67 samples), so the gate is still open.
    render (2667);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_TRUE (engine.voiceBank().voice (0).gate);
    render (1); // sample 2667 is the first at or past half the step
    EXPECT_FALSE (engine.voiceBank().voice (0).gate);
    EXPECT_EQ (engine.voiceBank().voice (0).ampEnv.stage, kv::Envelope::release);
    EXPECT_EQ (engine.movementNote, -1);

    // The starts fall at ceil(k × 16000 / 3): 0, 5334, 10667 and 16000. The next, at 21333.3, lies
    // past sample 20000.
    render (20000 - rendered);
    ASSERT_EQ (starts.size(), 4u);
    for (size_t k = 0; k < starts.size(); ++k)
        EXPECT_EQ (starts[k].sample, (int64_t) std::ceil (k * 16000.0 / 3.0)) << "step " << k;
}

TEST_F (MovementTest, ReleasingTheLastKeyStopsTheNoteAtOnce)
{
    useMode (1);
    engine.noteOn (1, 60, 1.0f);
    render (100);
    // Releasing the only key ends the step note at once rather than at the gate; no further step
    // starts in the following 40000 samples.
    engine.noteOff (1, 60);
    EXPECT_EQ (engine.movementNote, -1);
    EXPECT_EQ (engine.voiceBank().voice (0).ampEnv.stage, kv::Envelope::release);
    render (40000);
    EXPECT_EQ (starts.size(), 1u);
}

TEST_F (MovementTest, FirstKeyPastTheGateSoundsAndEndsInTheSameSampleThenPlaysNextStep)
{
    // 145 BPM, "1/16 T": a step is 3310.3 samples; gate 0.65 ends at 2151.7.
    useMode (1);
    // The key arrives at sample 3000, past step 0's gate end (2151.7) but before step 1 at 3310.3,
    // so its note opens and closes within that one sample.
    render (3000);
    engine.noteOn (1, 60, 1.0f);
    render (1);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_EQ (engine.voiceBank().lastStartOrder(), 1u);
    EXPECT_EQ (soundingWithGate(), 0);
    EXPECT_EQ (engine.movementNote, -1);
    render (3312 - rendered);
    ASSERT_EQ (starts.size(), 2u);
    // 3311 is the first whole sample at or after 3310.3.
    EXPECT_EQ (starts[1].sample, 3311);
}

TEST_F (MovementTest, LatchKeepsTheChordAndTheNextFreshKeyReplacesIt)
{
    engine.params.arpLatch = 1;
    useMode (1);
    for (int n : { 60, 64, 67 })
        engine.noteOn (1, n, 1.0f);
    engine.noteOff (1, 60);
    engine.noteOff (1, 64);
    engine.noteOn (1, 62, 1.0f); // 67 is still down: 62 joins the set
    renderStarts (4);
    // The three keys are still latched and 62 joins them; the steps play in ascending order.
    EXPECT_EQ (startedNotes(), (std::vector<int> { 60, 62, 64, 67 }));

    engine.noteOff (1, 62);
    engine.noteOff (1, 67);
    renderStarts (4); // all keys up: the arpeggio carries on
    EXPECT_EQ (startedNotes(), (std::vector<int> { 60, 62, 64, 67, 60, 62, 64, 67 }));

    engine.noteOn (1, 62, 1.0f); // nothing physically down: a new set
    EXPECT_EQ (engine.heldCount(), 1);
    // The step position is reset along with the new set.
    EXPECT_EQ (engine.lastStep, kv::Engine::noStep);
    starts.clear();
    renderStarts (3);
    EXPECT_EQ (startedNotes(), (std::vector<int> { 62, 62, 62 }));
}

TEST_F (MovementTest, SwitchingLatchOffDropsTheLetGoKeys)
{
    engine.params.arpLatch = 1;
    useMode (1);
    engine.noteOn (1, 60, 1.0f);
    engine.noteOn (1, 64, 1.0f);
    render (200);
    engine.noteOff (1, 60);
    engine.noteOff (1, 64);
    render (200);
    ASSERT_TRUE (engine.hasHeld());
    ASSERT_GE (engine.movementNote, 0);

    // The let-go keys are checked as dropped after one rendered sample.
    engine.params.arpLatch = 0;
    engine.paramsChanged();
    render (1);
    EXPECT_FALSE (engine.hasHeld());
    EXPECT_EQ (engine.movementNote, -1);
    EXPECT_EQ (soundingWithGate(), 0);
}

TEST_F (MovementTest, SustainPedalHoldsLetGoKeysUntilItIsLifted)
{
    useMode (1);
    engine.sustainPedal (1, true);
    engine.noteOn (1, 60, 1.0f);
    render (10);
    engine.noteOff (1, 60);
    EXPECT_TRUE (engine.hasHeld());
    EXPECT_FALSE (engine.hasPhysicalHeld());
    renderStarts (2); // still arpeggiated
    // starts still holds the start from render (10), hence three entries after two more.
    EXPECT_EQ (startedNotes(), (std::vector<int> { 60, 60, 60 }));

    engine.sustainPedal (1, false);
    // Lifting the pedal empties the held set and stops the movement note without rendering.
    EXPECT_FALSE (engine.hasHeld());
    EXPECT_EQ (engine.movementNote, -1);
}

TEST_F (MovementTest, ChangingTheModeReleasesEverySoundingVoice)
{
    engine.noteOn (1, 48, 1.0f); // plays directly while movement is off
    render (100);
    engine.params.arp = 1;
    engine.paramsChanged();
    render (1); // the mode change releases the direct voice, then the step starts
    EXPECT_EQ (engine.voiceBank().voice (0).ampEnv.stage, kv::Envelope::release);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_EQ (starts[0].note, 48);

    engine.params.arp = 0;
    engine.paramsChanged();
    render (1);
    EXPECT_EQ (soundingWithGate(), 0);
    EXPECT_EQ (engine.movementNote, -1);
    EXPECT_EQ (engine.movementMode, 0);
}

TEST_F (MovementTest, HostJumpsRetriggerAndSmallDriftIsAbsorbed)
{
    engine.params.arpRate = 1; // 1/16: steps of 0.25 quarter note
    useMode (1);
    for (int n : { 60, 64, 67 })
        engine.noteOn (1, n, 1.0f);
    // 2.25 quarter notes at 0.25 per step is step 9; 9 mod 3 = 0 picks the lowest key, 60.
    engine.transport (120.0, 2.25, true, true);
    render (100);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_EQ (starts[0].note, 60); // step 9 of a three-key cycle

    // 0.05 quarter note is less than one 0.25 step.
    engine.transport (120.0, engine.lastPpq + 0.05, true, true);
    render (100);
    EXPECT_EQ (starts.size(), 1u) << "drift within a step must not retrigger";

    // Loop back into a pre-roll: step -4 plays index 2 of the cycle, at once.
    engine.transport (120.0, -1.0, true, true);
    EXPECT_EQ (engine.movementNote, -1);
    render (1);
    ASSERT_EQ (starts.size(), 2u);
    // −1.0 / 0.25 is step −4, and −4 mod 3 taken as 2 picks the top key, 67.
    EXPECT_EQ (starts[1].note, 67);
    EXPECT_EQ (engine.lastStep, -4);
}

TEST_F (MovementTest, TransportOnlyFollowsAPlayingHostWithAUsablePosition)
{
    struct Case
    {
        const char* name;
        double bpm, ppq;
        bool playing, ppqValid;
        double tempo, clock;
    };
    const double nan = std::nan ("");
    const Case cases[] = {
        { "playing", 130.0, 7.5, true, true, 130.0, 7.5 },
        { "stopped: clock runs on", 130.0, 7.5, false, true, 130.0, 3.0 },
        { "position flagged invalid", 130.0, 7.5, true, false, 130.0, 3.0 },
        { "position not finite", 130.0, nan, true, true, 130.0, 3.0 },
        { "position too far", 130.0, 2.0e9, true, true, 130.0, 3.0 },
        { "tempo not finite", nan, 7.5, true, true, 145.0, 7.5 },
        { "tempo above range", 1000.0, 7.5, true, true, 400.0, 7.5 },
        { "tempo below range", 5.0, 7.5, true, true, 20.0, 7.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from clock 3.0; a row expecting 3.0 shows that the host position was
        // ignored.
        engine.lastPpq = 3.0;
        engine.transport (c.bpm, c.ppq, c.playing, c.ppqValid);
        // A non-finite tempo gives 145, not the 130 left by the row before, and out-of-range
        // tempos clamp into 20..400.
        EXPECT_EQ (engine.tempo, c.tempo);
        EXPECT_EQ (engine.lastPpq, c.clock);
    }
}

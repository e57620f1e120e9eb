// MELODY ON through the whole processor against a scripted host: where the steps
// start and end, slides, host stop, jumps and drift, no host tempo, the MIDI the
// melody mode ignores or obeys, and phrase hand-over while playing.

#include "MelodyRig.h"

#include <gtest/gtest.h>

#include <optional>

using namespace testing_support;
using Kind = VoiceEvent::Kind;

namespace
{
// 48 and 51 alternating, no rests or flags: every step is a new note.
kv::Melody alternating()
{
    // Degree 0 gives note 48 and degree 2 gives note 51, as noteOfStep expects; no step is a rest
    // and none slides, so every step starts a fresh note.
    kv::Melody m;
    for (int k = 0; k < kv::Melody::maxSteps; ++k)
        m.steps[(size_t) k].degree = k % 2 == 0 ? 0 : 2;
    return m;
}

// Mirrors alternating: even steps play 48 and odd steps play 51.
int noteOfStep (int k) { return k % 2 == 0 ? 48 : 51; }

// At 120 BPM and 48 kHz a sixteenth is 6000 samples; gate 65 % holds 3900 of them.
constexpr int sixteenth = 6000;
// 6000 × 0.65 = 3900.
constexpr int gateSamples = 3900;

// The melody is installed first and only then switched on, so the first block already plays the
// new phrase.
void startMelody (MelodyRig& rig, const kv::Melody& m)
{
    ASSERT_TRUE (rig.processor.setMelody (m));
    rig.processor.melodyPlaying = true;
}

// Keeps events with from <= sample < to; the half-open window lets consecutive windows share a
// boundary without counting an event twice.
std::vector<VoiceEvent> between (const std::vector<VoiceEvent>& log, int64_t from, int64_t to)
{
    std::vector<VoiceEvent> result;
    for (auto& e : log)
        if (e.sample >= from && e.sample < to)
            result.push_back (e);
    return result;
}
} // namespace

TEST (MelodyPlayback, StepsStartAndEndOnTheirSamplesForAnyBlockSize)
{
    // 64 does not divide 6000, so with that block size step onsets fall inside a block. Onsets
    // must still land on multiples of 6000.
    for (int block : { 1, 64, 512, 1000 })
    {
        SCOPED_TRACE (block);
        MelodyRig rig;
        startMelody (rig, alternating());
        // The extra 10 samples take the render past step 8's onset at 48000, so nine starts are
        // expected.
        rig.render (8 * sixteenth + 10, block);

        std::vector<VoiceEvent> starts;
        for (int k = 0; k <= 8; ++k)
            starts.push_back ({ (int64_t) k * sixteenth, Kind::start, noteOfStep (k) });
        EXPECT_EQ (rig.eventsOf (Kind::start), starts);
        // The rig dates a release at the start of the block it is seen in, so release samples are
        // exact only with one-sample blocks.
        if (block == 1)
        {
            std::vector<VoiceEvent> releases;
            for (int k = 0; k < 8; ++k)
                releases.push_back ({ (int64_t) k * sixteenth + gateSamples, Kind::release, noteOfStep (k) });
            EXPECT_EQ (rig.eventsOf (Kind::release), releases);
        }
        EXPECT_EQ (rig.processor.displayStep.load(), 8);
    }
}

TEST (MelodyPlayback, SwingDelaysOddStepsAndThePhraseLoopsOnItsLength)
{
    MelodyRig rig;
    auto m = alternating();
    m.length = 16;
    // Worked example: swing 60 puts the step-1 onset at 6000 + 3600 = 9600.
    m.swing = 60; // odd steps 0.15 quarter note (3600 samples) late
    startMelody (rig, m);
    // Ends one sample past the onset of the second loop's step 2, at 108000.
    rig.render (16 * sixteenth + 2 * sixteenth + 1);

    const std::vector<VoiceEvent> firstSteps {
        { 0, Kind::start, 48 },
        { gateSamples, Kind::release, 48 },
        { sixteenth + 3600, Kind::start, 51 },
        { 2 * sixteenth, Kind::release, 51 }, // cut at the next, unswung onset
        { 2 * sixteenth, Kind::start, 48 },
    };
    EXPECT_EQ (between (rig.log, 0, 2 * sixteenth + 1), firstSteps);
    const std::vector<VoiceEvent> secondLoop { { 16 * sixteenth, Kind::release, 51 }, // step 15, cut at the loop end
                                               { 16 * sixteenth, Kind::start, 48 }, { 16 * sixteenth + gateSamples, Kind::release, 48 },
                                               { 17 * sixteenth + 3600, Kind::start, 51 } };
    // The window opens one sample early so the release at the loop end, 96000, is included.
    EXPECT_EQ (between (rig.log, 16 * sixteenth - 1, 17 * sixteenth + 3601), secondLoop);
    // At sample 108001 the phrase is 18 steps in; with a length of 16 that is step 2.
    EXPECT_EQ (rig.processor.displayStep.load(), 2);
}

TEST (MelodyPlayback, MelodyModeBypassesTheEngineMovementAndPlaysStepVelocities)
{
    MelodyRig rig;
    // The melody replaces these engine settings while it plays; the checks at the end read back
    // the values the melody mode puts in their place.
    rig.set ("arp", 1.0f);
    rig.set ("sequenceMode", 1.0f);
    rig.set ("glide", 0.0f);
    rig.set ("accent", 0.2f);
    auto m = alternating();
    m.steps[1].accent = true;
    startMelody (rig, m);
    // Returns the first gated voice on the melody channel; one note at a time is held here, so
    // that voice is the sounding step.
    auto heldMelodyVoice = [&rig]() -> std::optional<kv::VoiceSnapshot> {
        for (const auto& v : rig.processor.getEngine().voiceBank().voices())
            if (v.channel == kv::Engine::melodyChannel && v.gate)
                return v;
        return std::nullopt;
    };
    // A single sample is enough to play step 0's onset.
    rig.render (1);
    const auto plain = heldMelodyVoice();
    ASSERT_TRUE (plain.has_value());
    EXPECT_FLOAT_EQ (plain->velocity, 88.0f / 127.0f); // 0.693, not 0
    EXPECT_EQ (plain->accentFlag, 0.0f);
    // Takes the render to sample 6001, one sample past step 1's onset at 6000.
    rig.render (sixteenth);
    const auto accented = heldMelodyVoice();
    ASSERT_TRUE (accented.has_value());
    EXPECT_EQ (accented->note, 51);
    EXPECT_FLOAT_EQ (accented->velocity, 118.0f / 127.0f);
    EXPECT_EQ (accented->accentFlag, 1.0f);

    const auto& e = rig.processor.getEngine();
    EXPECT_EQ (e.params.arp, 0);
    EXPECT_EQ (e.params.sequenceMode, 0);
    EXPECT_EQ (e.params.glide, 0.045f);
    EXPECT_EQ (e.params.accent, 0.45f);
}

TEST (MelodyPlayback, SlideGlidesIntoANewNoteAndARepeatedNoteIsStruckAgain)
{
    MelodyRig rig;
    auto m = alternating();
    // Under the existing comments, the rule is: a slide into a different note moves the same
    // voice, while a slide into the same note releases the voice and starts it again.
    m.steps[0].slide = true;  // 48 → 51: the same voice glides
    m.steps[1].slide = true;  // 51 → 51: released and struck again
    // Degree 2 makes step 2 play 51, the same note as step 1.
    m.steps[2].degree = 2;
    startMelody (rig, m);
    rig.render (3 * sixteenth + 10);

    const std::vector<VoiceEvent> expected {
        { 0, Kind::start, 48 },
        { sixteenth, Kind::retarget, 51 },
        { 2 * sixteenth, Kind::release, 51 },
        { 2 * sixteenth, Kind::start, 51 },
        { 2 * sixteenth + gateSamples, Kind::release, 51 },
        { 3 * sixteenth, Kind::start, 51 },
    };
    EXPECT_EQ (rig.log, expected);
}

TEST (MelodyPlayback, HostStopHoldsThePhraseAndPlayResumesFromTheHostPosition)
{
    MelodyRig rig;
    startMelody (rig, alternating());
    // Sample 7000 lies inside step 1 (6000 to 12000) and before its gate closes at 6000 + 3900 =
    // 9900.
    rig.render (7000); // step 1 sounds
    const double stopPpq = rig.hostPpqAt (7000);
    rig.host.playing = false;
    // A stopped host does not advance its position, because render only updates ppq while the host
    // plays; the position stays frozen at the stop point.
    rig.host.ppq = stopPpq;
    rig.render (20000);
    EXPECT_EQ (between (rig.log, 7000, 27000), (std::vector<VoiceEvent> { { 7000, Kind::release, 51 } }));
    EXPECT_EQ (rig.processor.displayStep.load(), -1);
    EXPECT_EQ (rig.soundingMelodyVoices(), 0);

    rig.host.playing = true;
    // From sample 27000 on, the host reports positions counted from stopPpq, which is phrase
    // sample 7000.
    rig.locateHost (stopPpq);
    rig.render (6000);
    // At 27000 the host is back at phrase sample 7000. The gate ends 2900 samples later, at 29900,
    // and step 2 at phrase sample 12000 begins at 27000 + 5000 = 32000.
    const std::vector<VoiceEvent> resumed {
        { 27000, Kind::start, 51 },                          // the step under the host position, at once
        { 27000 + 9900 - 7000, Kind::release, 51 },          // its gate as if never stopped
        { 27000 + 2 * sixteenth - 7000, Kind::start, 48 },
    };
    EXPECT_EQ (between (rig.log, 27000, 33000), resumed);
}

TEST (MelodyPlayback, HostJumpReleasesAndRestartsButSmallDriftDoesNot)
{
    struct Case
    {
        double driftSamples;
        bool jump;
    };
    // At 120 BPM a quarter note is 24000 samples, so driftSamples / 24000 converts the drift to
    // ppq. A drift of two samples or less is followed; three or more counts as a jump. -96000 is
    // four quarter notes back.
    for (const auto c : { Case { 1, false }, Case { 2, false }, Case { -2, false }, Case { 3, true }, Case { -3, true }, Case { -96000, true } })
    {
        SCOPED_TRACE (c.driftSamples);
        MelodyRig rig;
        // ppq 4 is sixteenth 16, so 7000 samples later the melody is in step 17, which plays 51.
        rig.locateHost (4.0); // one bar in
        startMelody (rig, alternating());
        rig.render (7000); // step 17 (51) sounds
        rig.locateHost (rig.hostPpqAt (7000) + c.driftSamples / 24000.0);
        rig.render (100);
        const auto after = between (rig.log, 7000, 7100);
        const auto expected = c.jump ? std::vector<VoiceEvent> { { 7000, Kind::release, 51 }, { 7000, Kind::start, 51 } }
                                     : std::vector<VoiceEvent> {};
        EXPECT_EQ (after, expected);
    }
}

TEST (MelodyPlayback, HostPreRollPlaysTheLastStepBeforeThePhraseStart)
{
    MelodyRig rig;
    // -0.25 ppq is one sixteenth before the phrase start, so the first thing heard is the loop's
    // last step, which plays 51 here.
    rig.locateHost (-0.25);
    startMelody (rig, alternating());
    rig.render (sixteenth + 1);
    EXPECT_EQ (rig.eventsOf (Kind::start), (std::vector<VoiceEvent> { { 0, Kind::start, 51 }, { sixteenth, Kind::start, 48 } }));
}

TEST (MelodyPlayback, WithoutAHostTempoThePhraseTempoDrivesMelodyAndEngineClock)
{
    struct Case
    {
        const char* what;
        std::function<void (ScriptedHost&)> host;
        double tempo;
    };
    // The first four hosts give no tempo that can be used (none, NaN or above 400), so the phrase
    // tempo of 100 applies. A stopped host that still reports 90 BPM sets the tempo.
    const Case cases[] {
        { "no position", [] (ScriptedHost& h) { h.hasPosition = false; }, 100.0 },
        { "position without tempo", [] (ScriptedHost& h) { h.bpm.reset(); h.playing = false; }, 100.0 },
        { "tempo not a number", [] (ScriptedHost& h) { h.bpm = std::nan (""); h.playing = false; }, 100.0 },
        { "tempo above 400", [] (ScriptedHost& h) { h.bpm = 500.0; h.playing = false; }, 100.0 },
        { "stopped host with a tempo", [] (ScriptedHost& h) { h.bpm = 90.0; h.playing = false; }, 90.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MelodyRig rig;
        c.host (rig.host);
        auto m = alternating();
        m.tempo = 100;
        startMelody (rig, m);
        // Worked example: at 100 BPM a sixteenth is 0.25 × 60 / 100 × 48000 = 7200 samples; at 90
        // BPM it is 8000.
        const int step = (int) std::lround (0.25 * 60.0 / c.tempo * MelodyRig::rate);
        rig.render (2 * step + 1, 128);
        EXPECT_EQ (rig.eventsOf (Kind::start), (std::vector<VoiceEvent> { { 0, Kind::start, 48 }, { step, Kind::start, 51 }, { 2 * step, Kind::start, 48 } }));
        EXPECT_EQ (rig.processor.getEngine().tempo, c.tempo);
    }
}

TEST (MelodyPlayback, HostNotesAreIgnoredAndAllNotesOffSwitchesMelodyModeOff)
{
    MelodyRig rig;
    startMelody (rig, alternating());
    // A host note on channel 1 must not sound. The wheel, although sent on channel 3, lands in the
    // melody channel's slot: value 0, the bottom of the wheel, reads -2 there, while channel 3's
    // own slot stays 0.
    rig.render (512, 512, [] (int64_t, juce::MidiBuffer& midi) {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        midi.addEvent (juce::MidiMessage::pitchWheel (3, 0), 20);
    });
    for (const auto& v : rig.processor.getEngine().voiceBank().voices())
        EXPECT_FALSE (v.sounding() && v.channel == 1);
    EXPECT_EQ (rig.processor.getEngine().pitchBend[kv::Engine::melodyChannel - 1], -2.0f);
    EXPECT_EQ (rig.processor.getEngine().pitchBend[2], 0.0f);

    rig.render (512, 512, [] (int64_t, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::allNotesOff (1), 100); });
    EXPECT_FALSE (rig.processor.melodyPlaying.load());
    EXPECT_EQ (rig.processor.displayStep.load(), -1);
    EXPECT_EQ (rig.soundingMelodyVoices(), 0);

    // Keys play again, and the melody stays off until switched on again.
    rig.render (sixteenth + 512, 512, [] (int64_t at, juce::MidiBuffer& midi) {
        if (at == 1024)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    });
    bool keySounds = false;
    for (const auto& v : rig.processor.getEngine().voiceBank().voices())
        keySounds = keySounds || (v.sounding() && v.channel == 1 && v.note == 60 && v.gate);
    EXPECT_TRUE (keySounds);
    // The only melody start in the log is step 0 from the first block; none followed after all
    // notes off.
    EXPECT_EQ (rig.eventsOf (Kind::start).size(), 1u);
}

TEST (MelodyPlayback, AllSoundOffSilencesAtOnceAndSwitchesMelodyModeOff)
{
    MelodyRig rig;
    startMelody (rig, alternating());
    // Channel 5 is used on purpose: all sound off stops the melody and every voice whatever
    // channel it arrives on.
    rig.render (512, 512, [] (int64_t, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::allSoundOff (5), 200); });
    EXPECT_FALSE (rig.processor.melodyPlaying.load());
    for (const auto& v : rig.processor.getEngine().voiceBank().voices())
        EXPECT_FALSE (v.sounding());
}

TEST (MelodyPlayback, SwitchingModesReleasesEverythingAndStartsAtTheHostPosition)
{
    MelodyRig rig;
    // The phrase is installed but not playing, so the key on channel 1 sounds normally for 3000
    // samples.
    ASSERT_TRUE (rig.processor.setMelody (alternating()));
    rig.render (3000, 500, [] (int64_t at, juce::MidiBuffer& midi) {
        if (at == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    });
    // Switching on at sample 3000, which lies inside step 0 (0 to 6000), must start step 0 in the
    // same block and release the held key.
    rig.processor.melodyPlaying = true;
    rig.render (1);
    for (const auto& v : rig.processor.getEngine().voiceBank().voices())
        EXPECT_FALSE (v.channel == 1 && v.gate); // the key was released
    EXPECT_EQ (rig.log, (std::vector<VoiceEvent> { { 3000, Kind::start, 48 } })); // step 0 at once, not at step 1
    EXPECT_EQ (rig.processor.displayStep.load(), 0);

    // Switching off releases the melody voices at once and clears displayStep to -1.
    rig.processor.melodyPlaying = false;
    rig.render (1);
    EXPECT_EQ (rig.soundingMelodyVoices(), 0);
    EXPECT_EQ (rig.processor.displayStep.load(), -1);
}

TEST (MelodyPlayback, NewPhraseKeepsTheSoundingStepAndIsHeardFromTheNextStep)
{
    MelodyRig rig;
    startMelody (rig, alternating());
    // 1000 samples in, step 0 is sounding.
    rig.render (1000);
    auto edited = alternating();
    // 6000 × 0.95 = 5700.
    edited.gate = 95;            // the sounding step now ends at 5700
    edited.steps[0].degree = 4; // not struck again
    edited.steps[1].degree = 4; // 55 from the next step on
    ASSERT_TRUE (rig.processor.setMelody (edited));
    // The render reaches sample 7000, past step 1's onset at 6000.
    rig.render (sixteenth);
    EXPECT_EQ (between (rig.log, 1000, 7000),
               (std::vector<VoiceEvent> { { 5700, Kind::release, 48 }, { sixteenth, Kind::start, 55 } }));
}

TEST (MelodyPlayback, SharedArpeggiatorSetsTheGridAndWalksTheChord)
{
    MelodyRig rig;
    // Expected result: eight onsets 12000 samples apart that climb the chord over two octaves, 48
    // to 67, and come back down without repeating the top or bottom note.
    rig.set ("arp", 2.0f);        // Up / Down
    rig.set ("arpRate", 0.0f);    // 1/8: 12000 samples at 120 BPM
    rig.set ("arpOctaves", 1.0f); // two octaves
    rig.set ("arpGate", 0.5f);
    kv::Melody m;
    m.harmony = 4; // 48 51 55 on every step
    startMelody (rig, m);
    rig.render (7 * 12000 + 1, 256);
    std::vector<VoiceEvent> expected;
    const int walk[] { 48, 51, 55, 60, 63, 67, 63, 60 };
    for (int k = 0; k < 8; ++k)
        expected.push_back ({ (int64_t) k * 12000, Kind::start, walk[k] });
    EXPECT_EQ (rig.eventsOf (Kind::start), expected);
    // The engine's own arp parameter stays 0; the melody drives the arpeggiator instead.
    EXPECT_EQ (rig.processor.getEngine().params.arp, 0);
}

TEST (MelodyPlayback, ResetPhraseRestartsFromTheFirstStep)
{
    MelodyRig rig;
    // Without a host position the phrase runs on its own clock and does not follow the host.
    rig.host.hasPosition = false;
    startMelody (rig, alternating());
    rig.render (9000, 100);
    // resetPhrase clears the shown step at once, and the next block starts step 0 again at sample
    // 9000, instead of carrying on with the step that was sounding.
    rig.processor.resetPhrase();
    EXPECT_EQ (rig.processor.displayStep.load(), -1);
    rig.render (100, 100);
    EXPECT_EQ (between (rig.log, 9000, 9100), (std::vector<VoiceEvent> { { 9000, Kind::start, 48 } }));
}

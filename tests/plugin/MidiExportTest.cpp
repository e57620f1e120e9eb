// Exported MIDI files, read back with juce::MidiFile: header, tick-0 meta events, every
// note with its ticks and velocity, the track end, and what a refusal leaves behind.

#include "melody/MelodyPlayback.h"
#include "melody/io/MidiExport.h"
#include "MidiFileReader.h"
#include "engine/Patterns.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
// Each test gets its own folder, created in SetUp and removed with everything in it in TearDown,
// so file counts see only what that test wrote.
struct MidiExport : ::testing::Test
{
    // A name of its own: the suite runs its tests in parallel processes.
    juce::TemporaryFile folderName;
    // Members initialise in declaration order, so folderName must stay above folder and target;
    // the temporary file's path is used as a directory name, never as a file.
    juce::File folder = folderName.getFile();
    juce::File target = folder.getChildFile ("out.mid");

    // A failed ASSERT in SetUp stops the test before its body, so no test writes into a folder
    // that was never made.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Counts entries directly inside the folder, files and directories alike; after a successful
    // export the only one should be the target.
    int filesInFolder() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories); }
};

// A default melody regenerated by generate (false), the realistic phrase most tests export.
kv::Melody generatedPhrase()
{
    kv::Melody m;
    m.generate (false);
    return m;
}

int ticks (double quarters) { return (int) std::round (quarters * 960.0); }

// What playback sounds, step by step, as whole ticks.
std::vector<ReadNote> playedNotes (const kv::Melody& m, const kv::MelodyArp& arp)
{
    // The order must match the file's note-on order as readMidi reports it: step by step, and
    // within a step in the order of p.notes.
    std::vector<ReadNote> notes;
    for (int j = 0; j < m.length; ++j)
    {
        // A step can sound several notes at once; they share its start, end and velocity, and
        // channel 1 is expected for all of them.
        const auto p = kv::melodyPlaybackStep (m, arp, j);
        for (int n = 0; n < p.count; ++n)
            notes.push_back ({ ticks (p.start), ticks (p.end), p.notes[(size_t) n], p.velocity, 1 });
    }
    return notes;
}

// Sets only the movement fields of an otherwise default Params, in argument order; sequenceMode
// and arpPattern together decide the track name below (1 and 0 give Acid Coil, 2 and 3 Lotus
// Rise).
kv::Params factorySound (int sequenceMode, int arp, int pattern, int octaves, int rate, float gate, float accent)
{
    kv::Params p;
    p.sequenceMode = sequenceMode;
    p.arp = arp;
    p.arpPattern = pattern;
    p.arpOctaves = octaves;
    p.arpRate = rate;
    p.arpGate = gate;
    p.accent = accent;
    return p;
}
} // namespace

TEST_F (MidiExport, DefaultPhraseIsAType0FileWithTempoMetreNameAndItsNotes)
{
    const auto m = generatedPhrase();
    ASSERT_TRUE (kv::writeMelodyMidi (m, target));

    const auto r = readMidi (target);
    ASSERT_TRUE (r.parsed);
    EXPECT_EQ (r.format, 0);
    EXPECT_EQ (r.tracks, 1);
    EXPECT_EQ (r.ticksPerQuarter, 960);
    // 413793 microseconds per quarter is 60,000,000 / 145, so the default phrase is written at 145
    // beats per minute.
    EXPECT_EQ (r.tempoMicroseconds, 413793);
    EXPECT_EQ (r.numerator, 4);
    EXPECT_EQ (r.denominator, 4);
    // 24 MIDI clocks per metronome click and 8 thirty-second notes per quarter are the usual
    // values for a quarter-note beat.
    EXPECT_EQ (r.clocksPerClick, 24);
    EXPECT_EQ (r.thirtySecondsPerQuarter, 8);
    EXPECT_EQ (r.trackName, "Kelvane / generated melody");
    // Three means tempo, time signature and track name all sit at tick 0, before any note.
    EXPECT_EQ (r.metaAtTickZero, 3);
    // 7680 ticks are eight quarters of 960, two bars of 4/4; the end-of-track event must also be
    // the track's last event.
    EXPECT_EQ (r.endTick, 7680);
    EXPECT_TRUE (r.endIsLast);
    ASSERT_FALSE (r.notes.empty());
    // Step 0 lasts 156 of the 240 ticks a sixteenth takes at 960 per quarter, which is 65 percent.
    EXPECT_EQ (r.notes[0], (ReadNote { 0, 156, 48, 88, 1 }));
    // Mono phrase, arpeggiator off: the file holds exactly what playback sounds.
    EXPECT_EQ (r.notes, playedNotes (m, {}));
    EXPECT_EQ (filesInFolder(), 1); // no temporary file left beside it
}

TEST_F (MidiExport, SlidesOverlapTheNextNoteButARepeatedNoteIsStruckAgain)
{
    kv::Melody m; // every step degree 0 (note 48); thirds add 51
    m.harmony = 2;
    m.length = 16;
    m.steps[0].slide = true;
    m.steps[1].degree = 2; // 51 55: 51 repeats, 48 does not
    m.steps[4].slide = true;
    m.steps[5].degree = 4; // 55 58: nothing repeats
    m.steps[8].slide = true; // 48 51 again: both repeat
    m.steps[12].slide = true;
    m.steps[13].rest = true;
    ASSERT_TRUE (kv::writeMelodyMidi (m, target));
    const auto r = readMidi (target);
    ASSERT_EQ (r.notes.size(), 30u); // 15 sounding steps of two notes
    EXPECT_EQ (r.notes[0], (ReadNote { 0, 252, 48, 88, 1 }));  // 12 ticks past the next onset
    EXPECT_EQ (r.notes[1], (ReadNote { 0, 240, 51, 88, 1 }));  // released where it sounds again
    // Step 1's 51 starts where step 0's 51 was cut, so the two never overlap on one key.
    EXPECT_EQ (r.notes[2], (ReadNote { 240, 396, 51, 88, 1 }));
    // notes[8] is step 4, with two notes per step before it; it slides into 55 and 58, so both its
    // notes run 12 ticks past step 5's onset at 1200.
    EXPECT_EQ (r.notes[8], (ReadNote { 960, 1212, 48, 88, 1 }));
    EXPECT_EQ (r.notes[9], (ReadNote { 960, 1212, 51, 88, 1 }));
    // Step 8 slides into step 9, which plays 48 and 51 again, so both are released exactly at its
    // onset, 9 × 240 = 2160.
    EXPECT_EQ (r.notes[16], (ReadNote { 1920, 2160, 48, 88, 1 }));
    EXPECT_EQ (r.notes[17], (ReadNote { 1920, 2160, 51, 88, 1 }));
    EXPECT_EQ (r.notes[24], (ReadNote { 2880, 2880 + 156, 48, 88, 1 })); // a slide into a rest just ends
    // 16 steps of 240 ticks.
    EXPECT_EQ (r.endTick, 3840);
}

TEST_F (MidiExport, SwingAndAccentsAreWritten)
{
    kv::Melody m;
    m.length = 16;
    m.swing = 50; // 0.125 quarter note, 120 ticks
    // Gate 95 makes a whole note 228 of the 240 ticks, as step 0 shows.
    m.gate = 95;
    m.steps[1].accent = true;
    m.steps[1].degree = 1;
    ASSERT_TRUE (kv::writeMelodyMidi (m, target));
    const auto r = readMidi (target);
    ASSERT_GE (r.notes.size(), 3u);
    EXPECT_EQ (r.notes[0], (ReadNote { 0, 228, 48, 88, 1 }));
    // Step 1 starts at 240 + 120 = 360; with a 228-tick gate it would end at 588, past step 2, so
    // it stops at 480, and its accent lifts the velocity from 88 to 118.
    EXPECT_EQ (r.notes[1], (ReadNote { 360, 480, 50, 118, 1 })); // late, and cut at the next onset
    // Only the odd step is delayed: step 2 stays on the grid.
    EXPECT_EQ (r.notes[2].on, 480);
}

TEST_F (MidiExport, PhraseAsPlayedFollowsTheArpeggiatorAndRoundsHalvesAwayFromZero)
{
    auto m = generatedPhrase();
    m.harmony = 4;
    // The refusal cases below name the fields: the first is the mode, the third the octaves and
    // the last the gate, with the rate second; here mode 2 over two octaves at rate 0 and gate
    // 0.65.
    const kv::MelodyArp upDown { 2, 0, 2, 0.65f };
    ASSERT_TRUE (kv::writePlayedMelodyMidi (m, upDown, target));
    auto r = readMidi (target);
    EXPECT_EQ (r.trackName, "Kelvane / Melody Lab + ARP");
    // Rate 0 makes each step 480 ticks, as in the single-root cases below.
    EXPECT_EQ (r.endTick, m.length * 480);
    // The file follows the arpeggiator exactly as playback does, harmony notes included.
    EXPECT_EQ (r.notes, playedNotes (m, upDown));
    EXPECT_EQ (r.tempoMicroseconds, 413793);

    // 1/32 with gate 0.6875: step 0 ends at 82.5 ticks, written as 83.
    kv::Melody plain;
    // A default melody, not a generated one.
    ASSERT_TRUE (kv::writePlayedMelodyMidi (plain, { 1, 3, 1, 0.6875f }, target));
    r = readMidi (target);
    ASSERT_FALSE (r.notes.empty());
    EXPECT_EQ (r.notes[0], (ReadNote { 0, 83, 48, 88, 1 }));
    // A default melody has 32 steps, here one 120-tick thirty-second each.
    EXPECT_EQ (r.endTick, 32 * 120);

    // Arpeggiator off: the plain phrase writer, with its own name.
    ASSERT_TRUE (kv::writePlayedMelodyMidi (plain, {}, target));
    EXPECT_EQ (readMidi (target).trackName, "Kelvane / generated melody");
    // Three exports to the same path still leave one file.
    EXPECT_EQ (filesInFolder(), 1);
}

TEST_F (MidiExport, AcidSequenceWritesAccentsSlidesAndOneLoop)
{
    // Sequence mode 1 with the arpeggiator off, root 45, at 145 beats per minute.
    ASSERT_TRUE (kv::writeFactoryMidi (factorySound (1, 0, 0, 1, 1, 0.65f, 0.0f), 45, 145, target));
    const auto r = readMidi (target);
    EXPECT_EQ (r.trackName, "Kelvane / Acid Coil");
    EXPECT_EQ (r.tempoMicroseconds, 413793);
    // One loop of 16 sixteenth steps.
    EXPECT_EQ (r.endTick, 16 * 240);
    ASSERT_EQ (r.notes.size(), 16u);
    EXPECT_EQ (r.notes[0], (ReadNote { 0, 156, 45, 82, 1 }));   // accented: 102 x 0.8 = 81.6 → 82
    EXPECT_EQ (r.notes[1], (ReadNote { 240, 396, 45, 82, 1 }));
    EXPECT_EQ (r.notes[3], (ReadNote { 720, 961, 45, 82, 1 }));  // slides into 52: one tick over
    // Step 4 is the slide's target at 52 and does not slide itself, so it keeps the 156-tick gate.
    EXPECT_EQ (r.notes[4], (ReadNote { 960, 1116, 52, 82, 1 }));

    ASSERT_TRUE (kv::writeFactoryMidi (factorySound (1, 2, 0, 1, 1, 0.65f, 1.0f), 45, 145, target));
    EXPECT_EQ (readMidi (target).notes[0].velocity, 102); // the sequencer wins over the arpeggiator
    // A quarter accent already lifts the velocity above the 82 of accent 0.
    ASSERT_TRUE (kv::writeFactoryMidi (factorySound (1, 0, 0, 1, 1, 0.65f, 0.25f), 45, 145, target));
    EXPECT_EQ (readMidi (target).notes[0].velocity, 87); // 86.7
}

TEST_F (MidiExport, SlideOntoTheSameNoteAfterLimitingEndsOnTheNextOnset)
{
    // Root 127: steps 4 and 5 of Acid Coil (0 and +7) both play 127.
    ASSERT_TRUE (kv::writeFactoryMidi (factorySound (1, 0, 0, 1, 1, 0.65f, 0.0f), 127, 145, target));
    const auto r = readMidi (target);
    ASSERT_EQ (r.notes.size(), 16u);
    // At root 45 this slide ran to 961; onto the same key it ends at the next onset instead, so
    // the two notes on key 127 do not overlap.
    EXPECT_EQ (r.notes[3], (ReadNote { 720, 960, 127, 82, 1 }));
    EXPECT_EQ (r.notes[4].on, 960);
}

TEST_F (MidiExport, MelodySequenceClimbsAnOctavePerBar)
{
    // Sequence mode 2, pattern 3, three octaves at rate 3, root 48 and 120 beats per minute.
    ASSERT_TRUE (kv::writeFactoryMidi (factorySound (2, 0, 3, 3, 3, 0.5f, 1.0f), 48, 120, target));
    const auto r = readMidi (target);
    EXPECT_EQ (r.trackName, "Kelvane / Lotus Rise");
    // 60,000,000 / 120.
    EXPECT_EQ (r.tempoMicroseconds, 500000);
    // 48 steps of 120 ticks: the 16-step pattern once per octave.
    EXPECT_EQ (r.endTick, 48 * 120);
    ASSERT_EQ (r.notes.size(), 48u);
    // Bar 0 is pattern 3 on the root, bar 2 sits an octave above bar 1, and bar 2's onsets follow
    // on without a gap.
    for (int j = 0; j < 16; ++j)
    {
        EXPECT_EQ (r.notes[(size_t) j].note, 48 + kv::patterns[3].steps[(size_t) j]);
        EXPECT_EQ (r.notes[(size_t) j + 32].note, r.notes[(size_t) j + 16].note + 12);
        EXPECT_EQ (r.notes[(size_t) j + 32].on, (j + 32) * 120);
    }
    EXPECT_EQ (r.notes[38].note, 96);
}

TEST_F (MidiExport, SingleRootArpeggioWalksTheOctaves)
{
    struct Case
    {
        int arp, octaves, rate;
        std::vector<int> notes;
        int stepTicks;
    };
    // Mode 2 climbs and comes back without repeating the top or bottom, so three octaves give four
    // notes; mode 1 only climbs. Rates 0 to 3 give 480, 240, 160 and 120 ticks.
    const Case cases[] {
        { 2, 3, 1, { 48, 60, 72, 60 }, 240 },
        { 2, 2, 0, { 48, 60 }, 480 },
        { 2, 1, 2, { 48 }, 160 },
        { 1, 3, 3, { 48, 60, 72 }, 120 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "arp " << c.arp << " octaves " << c.octaves);
        // Sequence mode 0 with the arpeggiator on: the single root 48 walked through the octaves.
        ASSERT_TRUE (kv::writeFactoryMidi (factorySound (0, c.arp, 0, c.octaves, c.rate, 0.6875f, 1.0f), 48, 145, target));
        const auto r = readMidi (target);
        EXPECT_EQ (r.trackName, "Kelvane / single-root arp");
        // One cycle of the pattern.
        EXPECT_EQ (r.endTick, (int) c.notes.size() * c.stepTicks);
        ASSERT_EQ (r.notes.size(), c.notes.size());
        for (size_t j = 0; j < c.notes.size(); ++j)
        {
            const int start = (int) j * c.stepTicks;
            // Gate 0.6875 rounded per rate: 330, 165, 110, and 82.5 becomes 83 ticks.
            EXPECT_EQ (r.notes[j], (ReadNote { start, start + (int) std::round (0.6875 * c.stepTicks), c.notes[j], 102, 1 }));
        }
    }
    // Root 120 climbing three octaves would reach 144, outside MIDI's 0 to 127.
    ASSERT_TRUE (kv::writeFactoryMidi (factorySound (0, 1, 0, 3, 1, 0.5f, 0.0f), 120, 145, target));
    const auto r = readMidi (target);
    ASSERT_EQ (r.notes.size(), 3u);
    EXPECT_EQ (r.notes[2].note, 127); // 144, limited
}

TEST_F (MidiExport, RefusalsAndFileErrorsLeaveNoFileAndKeepAnExistingTarget)
{
    auto badSeed = generatedPhrase();
    // Seed 0 is what makes this phrase invalid in the cases below.
    badSeed.seed = 0;
    const auto good = generatedPhrase();
    const auto acid = factorySound (1, 0, 0, 1, 1, 0.65f, 0.0f);
    struct Case
    {
        const char* what;
        // Each case writes to the file it is given, except the last, which aims at a folder that
        // does not exist.
        std::function<bool (const juce::File&)> write;
    };
    // Each case breaks one input: the phrase, an arpeggiator setting, the movement, a root outside
    // 0 to 127, a tempo of 39 or 241, pattern 8, accent above 1, or the destination's folder.
    const Case cases[] {
        { "invalid phrase", [&] (const juce::File& f) { return kv::writeMelodyMidi (badSeed, f); } },
        { "invalid phrase, arpeggiator on", [&] (const juce::File& f) { return kv::writePlayedMelodyMidi (badSeed, { 1, 1, 1, 0.5f }, f); } },
        { "arpeggiator gate too short", [&] (const juce::File& f) { return kv::writePlayedMelodyMidi (good, { 1, 1, 1, 0.05f }, f); } },
        { "arpeggiator gate not a number", [&] (const juce::File& f) { return kv::writePlayedMelodyMidi (good, { 1, 1, 1, std::nanf ("") }, f); } },
        { "arpeggiator mode 3", [&] (const juce::File& f) { return kv::writePlayedMelodyMidi (good, { 3, 1, 1, 0.5f }, f); } },
        { "four octaves", [&] (const juce::File& f) { return kv::writePlayedMelodyMidi (good, { 1, 1, 4, 0.5f }, f); } },
        { "movement off", [&] (const juce::File& f) { return kv::writeFactoryMidi (factorySound (0, 0, 0, 1, 1, 0.65f, 0.0f), 45, 145, f); } },
        { "root 128", [&] (const juce::File& f) { return kv::writeFactoryMidi (acid, 128, 145, f); } },
        { "root -1", [&] (const juce::File& f) { return kv::writeFactoryMidi (acid, -1, 145, f); } },
        { "tempo 39", [&] (const juce::File& f) { return kv::writeFactoryMidi (acid, 45, 39, f); } },
        { "tempo 241", [&] (const juce::File& f) { return kv::writeFactoryMidi (acid, 45, 241, f); } },
        { "pattern 8", [&] (const juce::File& f) { return kv::writeFactoryMidi (factorySound (1, 0, 8, 1, 1, 0.65f, 0.0f), 45, 145, f); } },
        { "accent above 1", [&] (const juce::File& f) { return kv::writeFactoryMidi (factorySound (1, 0, 0, 1, 1, 0.65f, 1.5f), 45, 145, f); } },
        { "folder missing", [&] (const juce::File&) { return kv::writeMelodyMidi (good, folder.getChildFile ("missing/out.mid")); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // With no target yet, a refusal must leave nothing behind, not even a temporary file.
        EXPECT_FALSE (c.write (target));
        EXPECT_EQ (filesInFolder(), 0);
    }

    // The same cases again over an existing file, which must keep its old text.
    ASSERT_TRUE (target.replaceWithText ("an older file"));
    for (const auto& c : cases)
        EXPECT_FALSE (c.write (target)) << c.what;
    EXPECT_EQ (target.loadFileAsString(), "an older file");
    EXPECT_EQ (filesInFolder(), 1);

    // A successful export replaces it whole.
    ASSERT_TRUE (kv::writeMelodyMidi (good, target));
    EXPECT_TRUE (readMidi (target).parsed);
    // Replaced in place: still the one file.
    EXPECT_EQ (filesInFolder(), 1);
}

namespace
{
// The whole file as bytes, for comparing two exports byte for byte.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}
} // namespace

TEST_F (MidiExport, ProcessorExportsTheSharedPhraseAndTheSoundWithTheCurrentParameters)
{
    KelvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    // Arpeggiator, rate, octaves and gate feed the phrase export; sequence mode, pattern and
    // accent feed the factory export.
    setParameter (processor, "arp", 1.0f);
    setParameter (processor, "arpRate", 3.0f);
    setParameter (processor, "arpOctaves", 2.0f);
    setParameter (processor, "arpGate", 0.3f);
    setParameter (processor, "sequenceMode", 2.0f);
    setParameter (processor, "arpPattern", 5.0f);
    setParameter (processor, "accent", 0.5f);
    auto m = generatedPhrase();
    m.seed = 1234;
    m.harmony = 5;
    m.generate (false);
    // setMelody must accept the phrase before the export can use it.
    ASSERT_TRUE (processor.setMelody (m));
    processor.melodyPlaying = true; // the audio thread's overrides must not reach the export
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    // One block with playback on, so anything the audio thread applies has happened before the
    // exports.
    processor.processBlock (audio, midi);

    const auto reference = folder.getChildFile ("reference.mid");
    ASSERT_TRUE (processor.exportMelody (target));
    // Read back rather than 0.3f: the value passes through the normalised range and may differ by
    // float rounding.
    const float gate = processor.parameters.getRawParameterValue ("arpGate")->load();
    // The octaves parameter value 2 is written as 3 octaves, the same mapping currentParams shows
    // below.
    ASSERT_TRUE (kv::writePlayedMelodyMidi (m, { 1, 3, 3, gate }, reference));
    // The processor's export equals the free function's, byte for byte.
    EXPECT_EQ (bytesOf (target), bytesOf (reference));

    // Root 50 at 133 beats per minute, with the sound taken from the current parameters.
    ASSERT_TRUE (processor.exportFactoryMidi (target, 50, 133));
    auto sound = processor.currentParams();
    EXPECT_EQ (sound.sequenceMode, 2);
    EXPECT_EQ (sound.arpOctaves, 3);
    ASSERT_TRUE (kv::writeFactoryMidi (sound, 50, 133, reference));
    EXPECT_EQ (bytesOf (target), bytesOf (reference));
    EXPECT_EQ (readMidi (target).trackName, "Kelvane / Eastern Spiral");
    // Three octaves of 16 steps.
    EXPECT_EQ (readMidi (target).notes.size(), 48u);

    setParameter (processor, "sequenceMode", 0.0f);
    setParameter (processor, "arp", 0.0f);
    // Deleted first, so exists() below tells whether anything was written.
    target.deleteFile();
    // Sequence mode and arpeggiator both off leave no movement, so there is no export, as in the
    // refusal cases.
    EXPECT_FALSE (processor.exportFactoryMidi (target, 50, 133));
    EXPECT_FALSE (target.exists());
}

// MIDI files as render input: timed through their tempo map, and refused with the
// problem named when they break the format.

#include "StrictMidiFile.h"
#include "SmfBytes.h"
#include "StateFixture.h"

#include <sys/stat.h>

using namespace testing_support;

namespace
{
// Fails the test with the parser's own message if the file is refused, and returns whatever events
// were produced.
std::vector<host::TimedMessage> parse (const Bytes& file, juce::String& error)
{
    std::vector<host::TimedMessage> events;
    EXPECT_TRUE (host::parseMidiFile (file.data(), file.size(), events, error)) << error;
    return events;
}

// Expects a refusal and returns the error text so each case can check that it names the problem.
juce::String refusal (const Bytes& file)
{
    std::vector<host::TimedMessage> events;
    juce::String error;
    EXPECT_FALSE (host::parseMidiFile (file.data(), file.size(), events, error));
    return error;
}

// Reuses ScratchFolder as a fixture, giving the test its `folder` on disk.
struct MidiInputFolder : ScratchFolder
{};
} // namespace

TEST (StrictMidiFile, TimesEveryTrackThroughTheTempoMapAndKeepsRunningStatus)
{
    // Track 1 holds the tempo map: 120 BPM, then 60 BPM from tick 960 (one quarter).
    const auto tempoTrack = Bytes { 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20,        // 500000 us
                                    0x87, 0x40, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40 } // 1000000 us at tick 960
                            + endOfTrack;
    // Track 2: note on at tick 480, its off by running status at 1920, a program change.
    const auto notes = Bytes { 0x83, 0x60, 0x91, 60, 100, 0x8b, 0x20, 60, 0, 0x00, 0xc1, 5 } + endOfTrack;
    juce::String error;
    // With division 960, tick 480 at 500000 us per quarter is 0.25 s. The off at tick 1920 comes
    // after 960 ticks at that tempo (0.5 s) plus 960 ticks at 1000000 us (1.0 s).
    const auto events = parse (smf (960, { tempoTrack, notes }), error);
    // Only three events come back: the tempo and end-of-track meta events are not among the
    // returned messages.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_TRUE (events[0].message.isNoteOn());
    EXPECT_DOUBLE_EQ (events[0].seconds, 0.25);
    EXPECT_TRUE (events[1].message.isNoteOff()) << "velocity 0 by running status";
    EXPECT_DOUBLE_EQ (events[1].seconds, 0.5 + 1.0);
    EXPECT_TRUE (events[2].message.isProgramChange());
    // Status 0xc1 addresses the second channel, and JUCE numbers channels from 1.
    EXPECT_EQ (events[2].message.getChannel(), 2);
}

TEST (StrictMidiFile, SmpteTimeCodeCountsTicksPerFrame)
{
    // 25 frames per second, 40 ticks per frame: a millisecond per tick.
    juce::String error;
    // The delta bytes 0x82 0x74 encode 2 * 128 + 116 = 372 ticks, which at a millisecond per tick
    // gives 0.372 s.
    const auto events = parse (smf (0xe728, { Bytes { 0x82, 0x74, 0x90, 64, 90 } + endOfTrack }, 0), error);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_DOUBLE_EQ (events[0].seconds, 0.372);
}

TEST (StrictMidiFile, RefusesMalformedFilesNamingTheProblem)
{
    const auto note = Bytes { 0x00, 0x90, 60, 100 };
    struct Case
    {
        const char* name;
        Bytes file;
        const char* problem;
    };
    // The long-length cases are read as variable-length numbers. 0x81 0x80 0x80 0x00 gives 1
    // shifted left by 21, which is 2097152. 0xff 0xff 0xff 0x7f gives 268435455, and the stated
    // lengths are the numbers the refusal must name. A fifth delta byte is refused as too long.
    const Case cases[] {
        { "not a MIDI file", Bytes { 'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96 }, "no MThd" },
        { "division 0", smf (0, { note + endOfTrack }), "division 0" },
        { "SMPTE with 0 ticks per frame", smf (0xe700, { note + endOfTrack }), "0 ticks per frame" },
        { "tempo 0", smf (96, { Bytes { 0x00, 0xff, 0x51, 0x03, 0, 0, 0 } + note + endOfTrack }), "tempo 0" },
        { "tempo of the wrong size", smf (96, { Bytes { 0x00, 0xff, 0x51, 0x02, 1, 0 } + endOfTrack }), "tempo event of 2 bytes" },
        { "missing running status", smf (96, { Bytes { 0x00, 60, 100 } + endOfTrack }), "missing running status" },
        { "sysex beyond the file", smf (96, { Bytes { 0x00, 0xf0, 0x81, 0x80, 0x80, 0x00, 1, 2 } }),
          "system exclusive message of 2097152 bytes" },
        { "meta beyond the file", smf (96, { Bytes { 0x00, 0xff, 0x01, 0xff, 0xff, 0xff, 0x7f } }), "meta event of 268435455 bytes" },
        { "track chunk beyond the file", Bytes { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0x10, 0, 0, 0, 0 },
          "runs past the end of the file" },
        { "event cut off", smf (96, { Bytes { 0x00, 0x90, 60 } }), "ends inside an event" },
        { "data byte with a status byte inside", smf (96, { Bytes { 0x00, 0x90, 60, 0x80 } + endOfTrack }), "cut short by a status byte" },
        { "delta time too long", smf (96, { Bytes { 0xff, 0xff, 0xff, 0xff, 0x7f, 0x90, 60, 100 } }), "longer than four bytes" },
        { "status not allowed in a file", smf (96, { Bytes { 0x00, 0xf8 } + endOfTrack }), "0xf8" },
    };
    for (const auto& c : cases)
    {
        const auto error = refusal (c.file);
        EXPECT_TRUE (error.contains (c.problem)) << c.name << ": " << error;
    }

    auto announcesTwo = smf (96, { note + endOfTrack });
    // Bytes 10 and 11 hold the track count, so setting byte 11 to 2 announces a second track that
    // the file never contains.
    announcesTwo[11] = 2;
    EXPECT_TRUE (refusal (announcesTwo).contains ("ends before track 2 of 2"));
}

// The four cases are a FIFO, the folder itself, a sparse file one byte over
// host::maxMidiFileBytes, and a missing file. Opening a FIFO for reading blocks until a writer
// appears, so readMidiFile must refuse it by file type before any read.
TEST_F (MidiInputFolder, RefusesAFifoAFolderAndAnOversizedFileWithoutReadingThem)
{
    const auto fifo = folder.getChildFile ("pipe.mid");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = folder.getChildFile ("huge.mid");
    ASSERT_TRUE (huge.create());
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), host::maxMidiFileBytes + 1), 0); // sparse: takes no room

    const std::pair<juce::File, const char*> cases[] {
        { fifo, "not a regular file" }, { folder, "folder" }, { huge, "larger than" }, { folder.getChildFile ("none.mid"), "No such file" }
    };
    for (const auto& [file, problem] : cases)
    {
        std::vector<host::TimedMessage> events;
        juce::String error;
        EXPECT_FALSE (host::readMidiFile (file, events, error));
        EXPECT_TRUE (error.contains (problem)) << file.getFileName() << ": " << error;
    }
}

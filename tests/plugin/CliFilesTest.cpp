// kelvane-cli's file handling end to end: a failed write never costs the user the
// previous file, and bad input (a folder in the way, a damaged or endless MIDI file, a
// pipe) is refused clearly instead of hanging, aborting or rendering silence.

#include "CliRunner.h"
#include "FileSizeLimit.h"
#include "SmfBytes.h"
#include "StateFixture.h"

#include <sys/stat.h>

using namespace testing_support;

namespace
{
struct CliFiles : ScratchFolder
{
    // The write is checked with EXPECT, so the file is returned even if writing failed, and later
    // checks report the problem.
    juce::File midiFile (const juce::String& name, const Bytes& bytes)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }
};

// Each writing command's arguments, writing to `out`.
juce::StringArray writing (const juce::String& command, const juce::String& out)
{
    // Each command gets the smallest arguments that make it write `out`. render gets a single note
    // and a tenth of a second.
    if (command == "patch-save")
        return { "patch-save", out };
    if (command == "export-midi")
        return { "export-midi", "--out", out };
    return { "render", "--out", out, "--notes", "0:60:100:0.05", "--seconds", "0.1" };
}
} // namespace

TEST_F (CliFiles, AFullDiskLeavesThePreviousPatchAndWavByteForByte)
{
    for (const juce::String command : { "patch-save", "render" })
    {
        SCOPED_TRACE (command);
        const auto target = folder.getChildFile ("previous." + juce::String (command == "render" ? "wav" : "kvpatch"));
        // The first, unlimited run creates the file that the limited run must not damage.
        ASSERT_EQ (runCli (writing (command, target.getFullPathName())).exitCode, 0);
        const auto previous = read (target);

        CliRun run;
        {
            // The limit applies only inside this block, so read and the folder count below run
            // without it.
            FileSizeLimit full (4096);
            run = runCli (writing (command, target.getFullPathName()));
        }
        EXPECT_EQ (run.exitCode, 1) << run.out;
        EXPECT_TRUE (run.err.contains ("cannot write")) << run.err;
        EXPECT_EQ (read (target), previous);
        // After a failed write the folder must hold only the previous file.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file is left";
        // Deleting the file keeps the count of one right for the next command.
        target.deleteFile();
    }
}

TEST_F (CliFiles, AnEmptyFolderAtTheOutputPathIsRefused)
{
    for (const juce::String command : { "patch-save", "export-midi", "render" })
    {
        // The folder is named after the command, so each command gets a path of its own.
        const auto blocked = folder.getChildFile (command);
        ASSERT_TRUE (blocked.createDirectory());
        const auto run = runCli (writing (command, blocked.getFullPathName()));
        EXPECT_EQ (run.exitCode, 1) << command;
        EXPECT_TRUE (blocked.isDirectory()) << command;
    }
}

TEST_F (CliFiles, RenderLengthIsCappedHoweverItIsDerived)
{
    const auto out = path ("out.wav");
    // A note-off at tick 0x0fffffff: at 120 BPM and 96 ticks per quarter, 16 days.
    const auto late = midiFile ("late.mid", smf (96, { Bytes { 0x00, 0x90, 60, 100, 0xff, 0xff, 0xff, 0x7f, 60, 0 } + endOfTrack }));
    // The first case derives a length from a note time, and the second still does even though
    // --seconds 1 is given. The third derives it from a MIDI file's last event. All three must be
    // refused before anything is written.
    const juce::StringArray cases[] {
        { "render", "--out", out, "--notes", "100000:60:100:1" },
        { "render", "--out", out, "--notes", "1e15:60:100:1", "--seconds", "1" },
        { "render", "--out", out, "--midi", late.getFullPathName() },
    };
    for (const auto& args : cases)
    {
        const auto run = runCli (args, 20000);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ");
        // The refusal names the cap, 3600.
        EXPECT_TRUE (run.err.contains ("3600")) << run.err;
    }
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
}

TEST_F (CliFiles, DamagedMidiFilesAndPipesAreRefusedNamingTheProblem)
{
    const auto fifo = folder.getChildFile ("pipe.mid");
    // Opening a FIFO for reading blocks until a writer appears, so reading it would hang. The tool
    // must refuse it up front.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // The note is a note-on at delta 0, then a running-status note-on with velocity 0, which acts
    // as a note-off, 0x60 = 96 ticks later.
    const auto note = Bytes { 0x00, 0x90, 60, 100, 0x60, 60, 0 } + endOfTrack;
    const std::pair<juce::File, const char*> cases[] {
        { midiFile ("division0.mid", smf (0, { note })), "division 0" },
        { midiFile ("tempo0.mid", smf (96, { Bytes { 0x00, 0xff, 0x51, 0x03, 0, 0, 0 } + note })), "tempo 0" },
        { fifo, "not a regular file" },
    };
    for (const auto& [file, problem] : cases)
    {
        const auto run = runCli ({ "render", "--out", path ("out.wav"), "--midi", file.getFullPathName() }, 20000);
        EXPECT_EQ (run.exitCode, 1) << file.getFileName();
        EXPECT_TRUE (run.err.contains (problem)) << run.err;
    }
}

TEST_F (CliFiles, SaysWhenNoNoteLandsInsideTheRender)
{
    // This note starts at tick 0, inside a half-second render, so no warning is expected.
    const auto early = midiFile ("early.mid", smf (96, { Bytes { 0x00, 0x90, 60, 100, 0x60, 60, 0 } + endOfTrack }));
    // The delta 0x83 0x00 is a variable-length 3 × 128 = 384 ticks. At 96 ticks per quarter that
    // is four quarters, and at the default 120 BPM it is 2 s, past the 0.5 s render.
    const auto late = midiFile ("late.mid", smf (96, { Bytes { 0x83, 0x00, 0x90, 60, 100, 0x60, 60, 0 } + endOfTrack }));
    struct Case
    {
        juce::StringArray input;
        bool warned;
    };
    const Case cases[] {
        { { "--notes", "2:60:100:1", "--seconds", "0.5" }, true },
        { { "--midi", late.getFullPathName(), "--seconds", "0.5" }, true }, // its note starts at 2 s
        { { "--midi", early.getFullPathName(), "--seconds", "0.5" }, false },
    };
    for (const auto& c : cases)
    {
        auto args = juce::StringArray { "render", "--out", path ("out.wav") };
        args.addArray (c.input);
        const auto run = runCli (args);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        // The warning goes to standard error only when no note falls inside the render, and the
        // render still exits 0.
        EXPECT_EQ (run.err.contains ("no note"), c.warned) << args.joinIntoString (" ") << ": " << run.err;
    }
}

TEST_F (CliFiles, JsonStaysValidUtf8ForAFileNameThatIsNot)
{
    const std::string name = folder.getFullPathName().toStdString() + "/caf\xe9 \xff.kvpatch"; // Latin-1, not UTF-8
    // The argument carries the raw Latin-1 bytes.
    const auto run = runCli ({ "patch-save", juce::String::fromUTF8 (name.data(), (int) name.size()) });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    struct stat info
    {};
    // stat on the raw bytes finds the file, so the name was not re-encoded on the way to the file
    // system.
    EXPECT_EQ (stat (name.c_str(), &info), 0) << "the file has exactly the name given";

    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (run.outBytes.data(), (int) run.outBytes.size()));
    const auto json = juce::JSON::parse (run.out);
    // Each invalid byte shows up in the JSON as U+FFFD (EF BF BD), so the output stays valid UTF-8
    // while the file keeps its real name.
    EXPECT_TRUE (json["file"].toString().endsWith (juce::String::fromUTF8 ("caf\xef\xbf\xbd \xef\xbf\xbd.kvpatch"))) << run.out;
    // "bytes" must equal the file's size as the file system reports it.
    EXPECT_EQ ((juce::int64) json["bytes"], (juce::int64) info.st_size);
}

// kelvane-cli patch-info, patch-save and render --patch, run as users run them.

#include "CliRunner.h"
#include "StateFixture.h"
#include "shell/StateReader.h"

using namespace testing_support;

namespace
{
struct CliPatch : ScratchFolder
{
};

// Runs patch-info on the file's full path, so names containing spaces reach the tool as one
// argument.
CliRun patchInfo (const juce::File& file) { return runCli ({ "patch-info", file.getFullPathName() }); }

// The phrase settings used below, as flags and as the model makes them.
const juce::StringArray phraseFlags { "--key", "4", "--scale", "9", "--length", "64", "--range", "3", "--seed", "3000000000", "--then-mutate", "77" };

kv::Melody phraseOfFlags()
{
    // Each setting here matches phraseFlags; the seed 3000000000 lies above the signed 32-bit
    // range, so the patch must carry it as unsigned.
    kv::Melody m;
    m.key = 4, m.scale = 9, m.length = 64, m.range = 3, m.seed = 3000000000u;
    m.generate (false);
    // The --then-mutate 77 flag is modelled as a second generate call with mutation on, made after
    // the seed is replaced; the order matters because the first generate must use the original
    // seed.
    m.seed = 77;
    m.generate (true);
    return m;
}

// Pairs a parameter id with a plain value; the same list feeds both the --set flags and
// setParameter, so the CLI and the processor get identical edits.
struct Value
{
    const char* id;
    float value;
};

// A skewed float, a signed one, plain choices and the two choices stored as counts.
const Value edits[] { { "cutoff", 1234.5f }, { "attack", 0.0173f }, { "filterEnv", -3.3f },    { "sequenceMode", 2.0f },
                      { "unison", 1.0f },    { "arpOctaves", 2.0f }, { "lfo2FM", kv::specs[85].maximum } };

juce::StringArray setFlags()
{
    juce::StringArray flags;
    for (const auto& e : edits)
        flags.addArray ({ "--set", juce::String (e.id) + "=" + juce::String (e.value, 9) });
    return flags;
}

// What a host sees from a processor given the same program, values and phrase.
void setUpLikeTheFlags (KelvaneProcessor& p)
{
    // Program 17 matches the --program 17 that the save test passes.
    p.setCurrentProgram (17);
    for (const auto& e : edits)
        setParameter (p, e.id, e.value);
    // ASSERT_TRUE inside a void helper returns only from this helper on failure, and the calling
    // test goes on.
    ASSERT_TRUE (p.setMelody (phraseOfFlags()));
}

void expectInfoShows (const CliRun& run, KelvaneProcessor& expected, const char* what)
{
    // The tool's standard error is appended to the failure so a refusal message is visible.
    ASSERT_EQ (run.exitCode, 0) << what << ": " << run.err;
    EXPECT_TRUE (run.err.isEmpty()) << what;
    const auto json = juce::JSON::parse (run.out);
    EXPECT_EQ ((int) json["program"], expected.getCurrentProgram()) << what;
    // Version 5 is expected even for the historical schemas 1 to 4 read below, so patch-info
    // reports the state as the processor now holds it, not the version stored in the file.
    EXPECT_EQ ((int) json["schemaVersion"], 5) << what;
    ASSERT_EQ (json["values"].size(), kv::numParams) << what;
    const auto values = rawValues (expected);
    for (int i = 0; i < kv::numParams; ++i)
        EXPECT_EQ ((float) (double) json["values"][i], values[(size_t) i]) << what << " " << kv::specs[(size_t) i].id;

    const auto& melody = json["melody"];
    const auto phrase = expected.getMelody();
    // Compared as int64 because a seed such as 3000000000 does not fit in an int.
    EXPECT_EQ ((juce::int64) melody["seed"], (juce::int64) phrase.seed) << what;
    EXPECT_EQ ((int) melody["length"], phrase.length) << what;
    // All maxSteps steps are printed whatever the phrase length, each with its degree and locked
    // flag.
    ASSERT_EQ (melody["steps"].size(), kv::Melody::maxSteps) << what;
    for (int i = 0; i < kv::Melody::maxSteps; ++i)
    {
        const auto& step = phrase.steps[(size_t) i];
        EXPECT_EQ ((int) melody["steps"][i]["degree"], step.degree) << what << " step " << i;
        EXPECT_EQ ((bool) melody["steps"][i]["locked"], step.locked) << what << " step " << i;
    }
}
} // namespace

TEST_F (CliPatch, SavedPatchIsTheHostStateAndReadsBackExactly)
{
    // The space in the file name checks that paths with spaces survive as a single argument.
    auto args = juce::StringArray { "patch-save", path ("My Sound.kvpatch"), "--program", "17" };
    args.addArray (setFlags());
    args.addArray (phraseFlags);
    const auto saved = runCli (args);
    ASSERT_EQ (saved.exitCode, 0) << saved.err;
    const auto file = folder.getChildFile ("My Sound.kvpatch");
    // The "bytes" count the tool reports must equal the size of the file on disk.
    EXPECT_EQ ((juce::int64) juce::JSON::parse (saved.out)["bytes"], file.getSize());

    KelvaneProcessor expected;
    setUpLikeTheFlags (expected);
    // The saved file must equal, byte for byte, the state a host would store from a processor set
    // up the same way.
    EXPECT_EQ (ScratchFolder::read (file), stateOf (expected));

    const auto info = patchInfo (file);
    expectInfoShows (info, expected, "saved patch");
    const auto json = juce::JSON::parse (info.out);
    EXPECT_EQ ((float) (double) json["values"][kv::paramIndex ("cutoff")], 1234.5f);
    EXPECT_EQ ((int) json["values"][kv::pidx::unison], 1) << "the choice index, not the voice count";
    EXPECT_EQ ((int) json["values"][kv::pidx::arpOctaves], 2) << "the choice index, not the octave count";

    // The phrase in the same shape as the melody command prints it.
    auto melodyArgs = juce::StringArray { "melody" };
    melodyArgs.addArray (phraseFlags);
    const auto melody = runCli (melodyArgs);
    ASSERT_EQ (melody.exitCode, 0);
    // Both sides are parsed and written out again as JSON text, so the two are compared in the
    // same formatting.
    EXPECT_EQ (juce::JSON::toString (json["melody"]), juce::JSON::toString (juce::JSON::parse (melody.out)));
}

TEST_F (CliPatch, SaveWithoutSettingsIsAFreshProcessorsStateAndReplacesAnOlderFile)
{
    const auto file = folder.getChildFile ("plain.kvpatch");
    // An existing file with unrelated content checks that the save replaces it rather than
    // refusing.
    ASSERT_TRUE (file.replaceWithText ("an older patch"));
    ASSERT_EQ (runCli ({ "patch-save", file.getFullPathName() }).exitCode, 0);
    KelvaneProcessor fresh;
    EXPECT_EQ (ScratchFolder::read (file), stateOf (fresh));
    // Exactly one entry remains in the folder: the patch itself.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file is left behind";
}

TEST_F (CliPatch, FailedOrRefusedSavesLeaveNoNewFile)
{
    const auto blocked = folder.getChildFile ("blocked.kvpatch");
    // A directory with the target's name makes the write fail; the file inside it must survive
    // untouched.
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("inside").replaceWithText ("keep me"));
    const auto run = runCli ({ "patch-save", blocked.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("cannot write")) << run.err;
    EXPECT_EQ (blocked.getChildFile ("inside").loadFileAsString(), "keep me");
    EXPECT_EQ (runCli ({ "patch-save", path ("no such folder/x.kvpatch") }).exitCode, 1);

    const auto target = folder.getChildFile ("x.kvpatch");
    const auto t = target.getFullPathName();
    struct Case
    {
        juce::StringArray args;
        int exitCode;
    };
    // Every case except the last is a usage error (exit 2); the last parses but asks for a phrase
    // the model refuses (exit 1). In every case the tool must print something on standard error
    // and must not create x.kvpatch.
    const Case cases[] {
        { { "--program", "3" }, 2 }, // no FILE
        { { t, path ("second.kvpatch") }, 2 },
        { { t, "--program", "240" }, 2 },
        { { t, "--program", "-1" }, 2 },
        { { t, "--set", "morph=2" }, 2 },
        { { t, "--set", "nonsense=1" }, 2 },
        { { t, "--set", "sequenceMode=1.5" }, 2 },
        { { t, "--seed", "abc" }, 2 },
        { { t, "--frobnicate" }, 2 },
        { { t, "--length", "48" }, 1 }, // not a phrase the model can make
    };
    for (const auto& c : cases)
    {
        auto args = juce::StringArray { "patch-save" };
        args.addArray (c.args);
        const auto result = runCli (args);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.args.joinIntoString (" ");
        EXPECT_FALSE (result.err.isEmpty()) << c.args.joinIntoString (" ");
        EXPECT_FALSE (target.exists()) << c.args.joinIntoString (" ");
    }
}

TEST_F (CliPatch, InfoTakesEachHistoricalSchemaLikeTheProcessor)
{
    for (int schema = 1; schema <= 4; ++schema)
    {
        // Each older schema is restored into a fresh processor, and patch-info on the same bytes
        // must show exactly what that processor holds.
        const auto blob = blobOf (*historicalState (schema));
        KelvaneProcessor expected;
        ASSERT_TRUE (restore (expected, blob));
        const auto what = "schema " + std::to_string (schema);
        expectInfoShows (patchInfo (write ("old" + juce::String (schema) + ".kvpatch", blob)), expected, what.c_str());
    }
}

// A refusal exits 1, prints nothing on standard output and one line on standard error
// that names the file, the rule and what broke it. (Every rule is checked in-process
// against the reader in StateRefusalTest.)
TEST_F (CliPatch, InfoRefusesBrokenPatchesNamingTheRuleAndTheValue)
{
    KelvaneProcessor source;
    setUpLikeTheFlags (source);
    auto xml = stateXml (source);
    // "800abc" does not parse as a number, which the reader reports as out of range and quotes as
    // written.
    param (*xml, "cutoff")->setAttribute ("value", "800abc");
    const auto broken = write ("hand edited.kvpatch", blobOf (*xml));

    const auto run = patchInfo (broken);
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.out.isEmpty()) << run.out;
    EXPECT_TRUE (run.err.contains (broken.getFullPathName() +
                                   ": patch refused: value out of range: cutoff = \"800abc\" (a number within 25..18000)"))
        << run.err;
    // After trailing whitespace is trimmed no newline remains, so the message is a single line.
    EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << "one line";

    const auto missing = patchInfo (folder.getChildFile ("does not exist.kvpatch"));
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (missing.err.contains ("patch refused: unreadable: no such file")) << missing.err;

    // At the size limit exactly the patch is still read (the blob carries its own length).
    juce::MemoryBlock atLimit (stateOf (source));
    // setSize with true pads the blob with zeros up to exactly maxPatchFileBytes; the reader still
    // accepts it because the blob states its own length.
    atLimit.setSize (kv::maxPatchFileBytes, true);
    expectInfoShows (patchInfo (write ("at limit.kvpatch", atLimit)), source, "at the size limit");

    EXPECT_EQ (runCli ({ "patch-info" }).exitCode, 2);
    // An empty path is a usage error (exit 2), unlike a missing file, which exits 1.
    EXPECT_EQ (runCli ({ "patch-info", "" }).exitCode, 2);
    EXPECT_EQ (runCli ({ "patch-info", path ("a"), path ("b") }).exitCode, 2);
}

TEST_F (CliPatch, RenderPlaysThePatchAsTheSameSettingsWouldSound)
{
    auto args = juce::StringArray { "patch-save", path ("lead.kvpatch"), "--program", "5", "--set", "cutoff=900" };
    args.addArray (phraseFlags);
    ASSERT_EQ (runCli (args).exitCode, 0);

    // --notes fields are start seconds, note, velocity and length seconds, so this plays note 57
    // from 0.1 s to 0.7 s.
    const juce::StringArray common { "--seconds", "1", "--notes", "0.1:57:110:0.6" };
    auto fromPatch = juce::StringArray { "render", "--out", path ("patch.wav"), "--patch", path ("lead.kvpatch") };
    auto fromFlags = juce::StringArray { "render", "--out", path ("flags.wav"), "--program", "5", "--set", "cutoff=900" };
    fromPatch.addArray (common);
    fromFlags.addArray (common);
    ASSERT_EQ (runCli (fromPatch).exitCode, 0);
    ASSERT_EQ (runCli (fromFlags).exitCode, 0);
    // The two WAV files must be identical in every byte, so the patch and the flags that made it
    // produce the same sound.
    EXPECT_EQ (ScratchFolder::read (folder.getChildFile ("patch.wav")), ScratchFolder::read (folder.getChildFile ("flags.wav")));

    // With MELODY ON the patch plays its own phrase; values given beside it still apply.
    auto phraseFromPatch = juce::StringArray { "render", "--out", path ("patch-melody.wav"), "--patch", path ("lead.kvpatch"),
                                               "--melody-on", "--seconds", "1", "--set", "cutoff=2000" };
    auto phraseFromFlags = juce::StringArray { "render", "--out", path ("flags-melody.wav"), "--program", "5", "--set", "cutoff=2000",
                                               "--melody-on", "--seconds", "1" };
    phraseFromFlags.addArray (phraseFlags);
    ASSERT_EQ (runCli (phraseFromPatch).exitCode, 0);
    ASSERT_EQ (runCli (phraseFromFlags).exitCode, 0);
    EXPECT_EQ (ScratchFolder::read (folder.getChildFile ("patch-melody.wav")), ScratchFolder::read (folder.getChildFile ("flags-melody.wav")));
}

TEST_F (CliPatch, RenderRefusesABrokenPatchBeforeRenderingAndConflictingSources)
{
    // Five bytes of plain text are not a patch blob, so the reader refuses the file as unreadable.
    const auto broken = write ("broken.kvpatch", juce::MemoryBlock ("hello", 5));
    const auto wav = folder.getChildFile ("out.wav");
    const auto run = runCli ({ "render", "--out", wav.getFullPathName(), "--patch", broken.getFullPathName(), "--seconds", "1" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.out.isEmpty());
    EXPECT_TRUE (run.err.contains ("patch refused: unreadable")) << run.err;
    // The refusal comes before any audio work, so no output file is created.
    EXPECT_FALSE (wav.exists());

    ASSERT_EQ (runCli ({ "patch-save", path ("good.kvpatch") }).exitCode, 0);
    const auto good = path ("good.kvpatch");
    const auto out = wav.getFullPathName();
    // --patch conflicts with --program, with --plugin and with phrase flags, and each conflict is
    // a usage error that writes no WAV.
    EXPECT_EQ (runCli ({ "render", "--out", out, "--patch", good, "--program", "3" }).exitCode, 2);
    EXPECT_EQ (runCli ({ "render", "--out", out, "--patch", good, "--plugin", KELVANE_VST3_BUNDLE }).exitCode, 2);
    EXPECT_EQ (runCli ({ "render", "--out", out, "--patch", good, "--melody-on", "--key", "3" }).exitCode, 2)
        << "the patch brings its own phrase";
    EXPECT_FALSE (wav.exists());
}

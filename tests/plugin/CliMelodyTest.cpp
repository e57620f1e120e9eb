/*
 * Runs the melody subcommand as a separate process and checks what it prints against a kv::Melody
 * that the test builds and generates with the same settings. The local cli helper turns one
 * space-separated string into the argument list after "melody", so an empty string runs the bare
 * command with its defaults. JSON output is compared field by field, and XML output is compared as
 * whole text. Exit code 1 marks a record the model refuses, and 2 marks an argument that cannot be
 * parsed.
 */
#include "CliRunner.h"
#include "melody/io/MelodyTree.h"

#include <gtest/gtest.h>

namespace
{
testing_support::CliRun cli (const juce::String& arguments)
{
    // Splitting on single spaces with no quote characters means no argument here can contain a
    // space; removeEmptyStrings drops the empty tokens left by doubled spaces or by an empty
    // string.
    auto args = juce::StringArray::fromTokens (arguments, " ", "");
    args.removeEmptyStrings();
    args.insert (0, "melody");
    return testing_support::runCli (args);
}
} // namespace

TEST (CliMelody, PrintsTheSeedOnePhraseWithItsChords)
{
    const auto run = cli ("");
    ASSERT_EQ (run.exitCode, 0);
    const auto json = juce::JSON::parse (run.out);
    EXPECT_EQ ((int) json["length"], 32);
    EXPECT_EQ ((int) json["tempo"], 145);
    EXPECT_EQ ((int) json["seed"], 1);
    // The steps array always holds 64 entries, while chords holds one entry per step of the phrase
    // length: 32 here and 16 in the next test.
    ASSERT_EQ (json["steps"].size(), 64);
    ASSERT_EQ (json["chords"].size(), 32);

    kv::Melody expected;
    // A default Melody generated without mutation is expected to match the bare command, which
    // reports seed 1.
    expected.generate (false);
    for (int i = 0; i < 64; ++i)
    {
        const auto& step = json["steps"][i];
        EXPECT_EQ ((int) step["degree"], expected.steps[(size_t) i].degree);
        EXPECT_EQ ((bool) step["rest"], expected.steps[(size_t) i].rest);
        EXPECT_EQ ((bool) step["accent"], expected.steps[(size_t) i].accent);
        EXPECT_EQ ((bool) step["slide"], expected.steps[(size_t) i].slide);
    }
    EXPECT_EQ ((int) json["chords"][0][0], 48);
    EXPECT_EQ ((int) json["chords"][1][0], 55); // degree 4 of C minor, C3
    EXPECT_EQ (json["chords"][5].size(), 0);    // a rest
}

TEST (CliMelody, AppliesSettingsAndMutationLikeTheModel)
{
    const auto run = cli ("--harmony 4 --length 16 --style 2 --seed 4294967295 --then-mutate 99");
    ASSERT_EQ (run.exitCode, 0);
    kv::Melody expected;
    expected.harmony = 4;
    expected.length = 16;
    expected.style = 2;
    // 4294967295 is the largest unsigned 32-bit value, so the seed is taken at the very top of its
    // range.
    expected.seed = 4294967295u;
    expected.generate (false);
    // --then-mutate is mirrored in two steps: generate with the first seed, then swap in the
    // mutation seed and generate again with true; the printed seed is therefore 99, not the first
    // one.
    expected.seed = 99;
    expected.generate (true);
    const auto json = juce::JSON::parse (run.out);
    EXPECT_EQ ((int) json["seed"], 99);
    ASSERT_EQ (json["chords"].size(), 16);
    for (int i = 0; i < 16; ++i)
    {
        int count = 0;
        // chord writes the number of notes into count, and only that many leading entries of the
        // returned notes are compared.
        const auto notes = expected.chord (i, count);
        ASSERT_EQ (json["chords"][i].size(), count) << i;
        for (int n = 0; n < count; ++n)
            EXPECT_EQ ((int) json["chords"][i][n], notes[(size_t) n]);
        EXPECT_EQ ((int) json["steps"][i]["degree"], expected.steps[(size_t) i].degree);
    }
}

TEST (CliMelody, XmlIsTheStoredText)
{
    const auto run = cli ("--xml --key 3");
    ASSERT_EQ (run.exitCode, 0);
    kv::Melody expected;
    expected.key = 3;
    expected.generate (false);
    EXPECT_EQ (run.out, kv::melodyXml (expected));
}

TEST (CliMelody, RefusesInvalidRecordsAndBadArguments)
{
    // These all parse but describe records the model refuses, for example a length of 48 or a seed
    // of 0, so they exit with 1 rather than 2.
    for (const char* invalid : { "--length 48", "--seed 0", "--tempo 39", "--key 12", "--then-mutate 0" })
        EXPECT_EQ (cli (invalid).exitCode, 1) << invalid;
    // A seed that a 32-bit record cannot hold is a usage error, as in the other melody commands.
    for (const char* bad : { "--key", "--key x", "--seed 1.5", "--seed 4294967296", "--seed -1", "--octave 1 --octave 2",
                             "--colour 3", "stray" })
        EXPECT_EQ (cli (bad).exitCode, 2) << bad;
}

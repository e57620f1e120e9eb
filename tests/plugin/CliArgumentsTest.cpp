// kelvane-cli's argument checks, in-process: values taken as the parameter takes them,
// ranges printed with their own digits, and refusals that name the setting, its
// allowed values and the argument that was wrong.

#include "CliInProcess.h"
#include "MelodyFlags.h"
#include "ParameterSets.h"
#include "Progress.h"
#include "shell/ParameterValues.h"
#include "sounds/FactoryBank.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
std::vector<cli::ParameterSet> setsOf (std::vector<std::string> words)
{
    // The c_str pointers point into words, which lives until this function returns, so they stay
    // valid for as long as args reads them.
    std::vector<const char*> argv { "kelvane-cli", "render" };
    for (const auto& w : words)
        argv.push_back (w.c_str());
    // The 2 equals the count of fixed entries ahead of the words, so parsing starts at the first
    // word given by the test.
    cli::Args args ((int) argv.size(), argv.data(), 2);
    auto sets = cli::parameterSets (args);
    // finish runs after parameterSets, so anything finish refuses in the leftover arguments also
    // counts as a refusal in these tests.
    args.finish();
    return sets;
}

// Returns the UsageError message. When the words are accepted it returns a placeholder that no
// expected message contains, so a contains check on that case fails and prints it. Exceptions of
// any other type are not caught here.
std::string usageErrorOf (std::vector<std::string> words)
{
    try
    {
        setsOf (std::move (words));
    }
    catch (const cli::UsageError& e)
    {
        return e.message;
    }
    return "(accepted)";
}

// Looks a spec up by its id through paramIndex, so range checks below can name parameters instead
// of table positions.
const kv::ParamSpec& spec (const char* id)
{
    return kv::specs[(size_t) kv::paramIndex (id)];
}
} // namespace

// The documented ends of every range are accepted as decimals, even where the decimal is
// not exactly a float ("0.001", "0.95"), and land on the parameter's own bounds.
TEST (CliSetValues, TheDocumentedEndsOfEveryRangeAreAccepted)
{
    // Each end goes out as shortestText and comes back through --set, and must compare exactly
    // equal to the float bound, so the text and the parser have to round-trip without drift.
    for (const auto& s : kv::specs)
        for (const float end : { s.minimum, s.maximum })
        {
            const auto text = kv::shortestText (end);
            const auto sets = setsOf ({ "--set", std::string (s.id) + "=" + text });
            ASSERT_EQ (sets.size(), 1u) << s.id << "=" << text;
            EXPECT_EQ (sets[0].value, end) << s.id << "=" << text;
        }

    // These are typed the way a person writes them. Each must parse to the same float as the C++
    // literal with the same digits, including a trailing ".0".
    const std::pair<const char*, float> written[] { { "attack=0.001", 0.001f },  { "delayFeedback=0.05", 0.05f },
                                                    { "resonance=0.95", 0.95f }, { "roomDecay=0.9", 0.9f },
                                                    { "arpGate=0.95", 0.95f },   { "cutoff=18000.0", 18000.0f } };
    for (const auto& [text, value] : written)
    {
        const auto sets = setsOf ({ "--set", text });
        ASSERT_EQ (sets.size(), 1u) << text;
        EXPECT_EQ (sets[0].value, value) << text;
    }
}

TEST (CliSetValues, RefusalsNameTheParameterAndItsRangeInItsOwnDigits)
{
    // Each message is a substring of the refusal. "1e300" overflows a float but is still reported
    // as out of range, not as "not a number". "800abc" has trailing text after a number. A value
    // missing its '=', or an id not in the table, gets the pointer to "kelvane-cli params".
    const std::pair<const char*, const char*> cases[] {
        { "cutoff=18001", "--set cutoff=18001: cutoff must be 25..18000" },
        { "cutoff=24.9", "cutoff must be 25..18000" },
        { "attack=0.0009", "attack must be 0.001..4" },
        { "resonance=0.951", "resonance must be 0..0.95" },
        { "filterEnv=-5.5", "filterEnv must be -5..5" },
        { "sequenceMode=1.5", "sequenceMode must be a choice index 0..2" },
        { "sequenceMode=3", "sequenceMode must be a choice index 0..2" },
        { "cutoff=1e300", "cutoff must be 25..18000" },
        { "cutoff=800abc", "--set cutoff needs a number, not '800abc'" },
        { "cutoff=", "--set cutoff needs a number" },
        { "shimmer=1", "known parameter id (kelvane-cli params)" },
        { "cutoff", "known parameter id" },
    };
    // usageErrorOf is called a second time only to show the actual message when the check fails.
    for (const auto& [text, message] : cases)
        EXPECT_TRUE (contains (usageErrorOf ({ "--set", text }), message)) << text << ": " << usageErrorOf ({ "--set", text });
}

TEST (CliSetValues, ShortestTextReadsBackExactly)
{
    // Whole values print without a decimal point, and fractions print with no trailing zeros, for
    // example 25.0f becomes "25" and 0.95f becomes "0.95".
    const std::pair<float, const char*> cases[] { { 25.0f, "25" },   { 18000.0f, "18000" }, { 0.001f, "0.001" },
                                                  { 0.95f, "0.95" }, { -48.0f, "-48" },     { 0.05f, "0.05" },
                                                  { 0.0f, "0" },     { 1234.5f, "1234.5" }, { 0.0173f, "0.0173" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (kv::shortestText (value), text);
    // Values beyond twelve decimals still read back to the same float.
    for (const float v : { 1.0e-7f, 3.0e-20f, 0.1f + 1.0e-9f, 16777217.0f })
        EXPECT_EQ (std::strtof (kv::shortestText (v).c_str(), nullptr), v) << kv::shortestText (v);
    // rangeText joins the two shortestText ends with "..", as the refusal messages above show.
    EXPECT_EQ (kv::rangeText (spec ("cutoff")), "25..18000");
    EXPECT_EQ (kv::rangeText (spec ("attack")), "0.001..4");
}

// Melody settings out of range exit 1 naming the flag, the setting and its values;
// a seed that cannot be a seed at all is a usage error that states the range.
TEST (CliMelodyFlags, RefusalsNameTheSettingAndItsAllowedValues)
{
    // A setting that parses but lies outside its range exits 1. The message opens with the flag
    // and value as given, then the setting name and its allowed values. A seed of 0 names both
    // seed flags together.
    const std::pair<std::vector<std::string>, const char*> refused[] {
        { { "melody", "--key", "12" }, "--key 12: key must be 0..11" },
        { { "melody", "--length", "48" }, "--length 48: length must be 16, 32 or 64" },
        { { "melody", "--tempo", "39" }, "--tempo 39: tempo must be 40..240" },
        { { "melody", "--density", "5" }, "--density 5: density must be 10..100" },
        { { "melody", "--seed", "0" }, "a seed of 0: --seed and --then-mutate must be 1..4294967295" },
        { { "melody", "--then-mutate", "0" }, "a seed of 0: --seed and --then-mutate must be 1..4294967295" },
        { { "patch-save", "x.kvpatch", "--swing", "61" }, "--swing 61: swing must be 0..60" },
        { { "render", "--out", "x.wav", "--melody-on", "--melody-tempo", "300" }, "--melody-tempo 300: tempo must be 40..240" },
        { { "export-midi", "--out", "x.mid", "--scale", "12" }, "--scale 12: scale must be 0..11" },
        { { "export-midi", "--out", "x.mid", "--arp", "3" }, "--arp 3: arp must be 0..2" },
        { { "export-midi", "--out", "x.mid", "--arp-octaves", "4" }, "--arp-octaves 4: arpOctaves must be 1..3" },
        { { "export-midi", "--out", "x.mid", "--arp-gate", "0.05" }, "--arp-gate 0.05: arpGate must be 0.1..0.95" },
    };
    for (const auto& [args, message] : refused)
    {
        // runInProcess gives back the exit code and captured standard error. The failure note
        // prints the first and last argument.
        const auto run = runInProcess (args);
        EXPECT_EQ (run.exitCode, 1) << args[0] << " " << args.back() << ": " << run.err;
        EXPECT_TRUE (contains (run.err, message)) << run.err;
    }

    // A value that cannot be a 32-bit unsigned seed at all, one past the maximum or negative, is a
    // usage error with exit 2 rather than the range refusal with exit 1.
    const std::pair<std::vector<std::string>, const char*> unusable[] {
        { { "melody", "--seed", "4294967296" }, "--seed must be 1..4294967295, not '4294967296'" },
        { { "melody", "--then-mutate", "-1" }, "--then-mutate must be 1..4294967295, not '-1'" },
    };
    for (const auto& [args, message] : unusable)
    {
        const auto run = runInProcess (args);
        EXPECT_EQ (run.exitCode, 2) << run.err;
        EXPECT_TRUE (contains (run.err, message)) << run.err;
    }
}

TEST (CliMelodyFlags, TheLargestSeedMakesAPhrase)
{
    // 4294967295 is the top of the seed range and must be accepted.
    const auto run = runInProcess ({ "melody", "--seed", "4294967295", "--then-mutate", "1" });
    EXPECT_EQ (run.exitCode, 0) << run.err;
    // The substring includes the comma, so a seed such as 17 would not match "seed":1. Only the
    // first 200 characters are shown on failure.
    EXPECT_TRUE (contains (run.out, "\"seed\":1,")) << run.out.substr (0, 200);
}

TEST (CliExportRefusals, AFactorySoundWithoutMovementSaysWhy)
{
    // The loop stops at the first preset with both the arpeggiator and the sequencer off. still
    // stays -1 only if no such preset exists, and the assertion then stops the test.
    int still = -1;
    for (int i = 0; i < kv::numPresets && still < 0; ++i)
        if (kv::presets()[(size_t) i].params.arp == 0 && kv::presets()[(size_t) i].params.sequenceMode == 0)
            still = i;
    ASSERT_GE (still, 0);
    const auto& name = kv::presets()[(size_t) still].name;

    const auto run = runInProcess ({ "export-midi", "--out", "x.mid", "--factory", name, "--root", "45", "--bpm", "145" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (contains (run.err, "\"" + name + "\" has no movement to export: its arpeggiator and pattern sequencer are both off"))
        << run.err;

    // These use program 0 whatever its movement, so the root and bpm range refusals must appear
    // for it.
    const std::pair<std::vector<std::string>, const char*> ranges[] {
        { { "--root", "128", "--bpm", "145" }, "--root 128: root must be a MIDI note 0..127" },
        { { "--root", "45", "--bpm", "241" }, "--bpm 241: bpm must be 40..240" },
    };
    for (const auto& [extra, message] : ranges)
    {
        // The factory form is assembled fresh for each case, then the root and bpm pair is
        // appended.
        std::vector<std::string> args { "export-midi", "--out", "x.mid", "--factory", "0" };
        args.insert (args.end(), extra.begin(), extra.end());
        const auto refused = runInProcess (args);
        EXPECT_EQ (refused.exitCode, 1);
        EXPECT_TRUE (contains (refused.err, message)) << refused.err;
    }
}

// Arguments that could never work are refused before anything is rendered or written.
TEST (CliArguments, EmptyFileNamesAndRatesAWavCannotStoreAreUsageErrors)
{
    // Empty strings are refused by name, and so are sample rates that are fractional or above
    // 768000. A program is refused when it is an unknown name, or a number past 239.
    const std::pair<std::vector<std::string>, const char*> cases[] {
        { { "render", "--out", "" }, "--out is an empty argument: give a file name" },
        { { "export-midi", "--out", "" }, "--out is an empty argument" },
        { { "render", "--out", "x.wav", "--patch", "" }, "--patch is an empty argument" },
        { { "render", "--out", "x.wav", "--midi", "" }, "--midi is an empty argument" },
        { { "patch-save", "" }, "FILE is an empty argument" },
        { { "render", "--out", "x.wav", "--sample-rate", "44100.5" }, "--sample-rate must be a whole number of hertz 8000..768000" },
        { { "render", "--out", "x.wav", "--sample-rate", "1000000" }, "--sample-rate must be a whole number of hertz 8000..768000" },
        { { "render", "--out", "x.wav", "--program", "Nonexistent Sound" },
          "--program must be a program number 0..239 or a factory sound's exact name" },
        { { "patch-save", "x.kvpatch", "--program", "240" }, "not '240'" },
    };
    for (const auto& [args, message] : cases)
    {
        const auto run = runInProcess (args);
        // Each case exits 2, which separates these usage errors from the range refusals above that
        // exit 1.
        EXPECT_EQ (run.exitCode, 2) << args[0] << ": " << run.err;
        EXPECT_TRUE (contains (run.err, message)) << run.err;
        // The first newline must be the last character, so the whole refusal is a single line.
        EXPECT_EQ (run.err.find ('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

TEST (CliArguments, ProgramsAreTakenByNumberOrExactName)
{
    const auto& bank = kv::presets();
    // Programs 0 and 239 are both ends of the accepted number range. bank[17] and bank[239] check
    // lookup by name.
    const std::pair<std::string, int> cases[] { { "17", 17 }, { "0", 0 }, { "239", 239 }, { bank[17].name, 17 }, { bank[239].name, 239 } };
    for (const auto& [given, index] : cases)
    {
        const char* argv[] { "kelvane-cli", "render", "--program", given.c_str() };
        // cli::Args starts at index 2, so programFlag reads "--program" and its value directly.
        cli::Args args (4, argv, 2);
        EXPECT_EQ (cli::programFlag (args), index) << given;
    }
    // Name matching is exact: a lowercased name or one with a trailing space is refused. So are
    // -1, 240 and the empty string.
    for (const std::string& refused : { std::string ("-1"), std::string ("240"), juce::String (bank[17].name).toLowerCase().toStdString(),
                                        bank[17].name + " ", std::string ("") })
    {
        const char* argv[] { "kelvane-cli", "render", "--program", refused.c_str() };
        cli::Args args (4, argv, 2);
        EXPECT_THROW (cli::programFlag (args), cli::UsageError) << "'" << refused << "'";
    }
}

// Progress is for a person at a terminal; anywhere else standard error stays quiet.
TEST (CliRenderProgress, ShowsPercentOnlyWhenWantedAndErasesItself)
{
    std::ostringstream quiet;
    {
        // The inner block destroys progress before the check, so the destructor must write nothing
        // either.
        cli::RenderProgress progress (quiet, false);
        for (int64_t done = 0; done <= 1000; done += 100)
            progress.update (done, 1000);
    }
    EXPECT_EQ (quiet.str(), "");

    std::ostringstream shown;
    cli::RenderProgress progress (shown, true);
    // Steps of 5 over 1000 make 201 updates for 101 percentages, so most percentages are reached
    // more than once. Together with the find/rfind check below, each one must be written only
    // once.
    for (int64_t done = 0; done <= 1000; done += 5)
        progress.update (done, 1000);
    progress.finish();
    const auto text = shown.str();
    EXPECT_TRUE (contains (text, "\rrendering 50%"));
    EXPECT_TRUE (contains (text, "\rrendering 100%"));
    EXPECT_EQ (text.find ("rendering 50%"), text.rfind ("rendering 50%")) << "each percentage once";
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    // Ending on "\r" with no newline anywhere means finish leaves the cursor at column 0 of an
    // erased line.
    EXPECT_EQ (text.substr (text.size() - 1), "\r") << "the line is erased at the end";
}

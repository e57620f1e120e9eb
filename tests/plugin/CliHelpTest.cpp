// kelvane-cli tells users what it does: help, per-command usage and the version, all
// from the one usage text the README shows; the parameter list and the factory names
// are printed from the tables themselves.

#include "CliInProcess.h"
#include "CliRunner.h"
#include "Usage.h"
#include "melody/MelodySettings.h"
#include "shell/ParameterValues.h"
#include "sounds/FactoryBank.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// The block the README shows under its usage marker.
std::string readmeUsage()
{
    // KELVANE_SOURCE_DIR locates the README in the source tree, so the test does not depend on the
    // working directory.
    const auto readme = juce::File (KELVANE_SOURCE_DIR).getChildFile ("README.md").loadFileAsString().toStdString();
    const std::string marker = "<!-- usage: tools/cli/Usage.txt -->\n```text\n";
    const auto start = readme.find (marker);
    // A missing marker returns text that cannot equal the usage, so the comparison fails with a
    // readable value.
    if (start == std::string::npos)
        return "(no usage block in the README)";
    const auto from = start + marker.size();
    // The block ends at the next closing fence after the marker. If none is found, substr takes
    // the rest of the file.
    return readme.substr (from, readme.find ("```\n", from) - from);
}
} // namespace

TEST (CliHelp, TheReadmeShowsExactlyTheUsageTheToolPrints)
{
    // The comparison is byte for byte, so whitespace counts too.
    EXPECT_EQ (readmeUsage(), cli::usageText) << "run tools/cli/sync_readme_usage.py after editing tools/cli/Usage.txt";
}

TEST (CliHelp, EveryCommandHasItsUsageAndEveryMelodySettingItsRange)
{
    for (const auto& command : cli::commands)
    {
        // A command with no run function is skipped.
        if (command.run == nullptr)
            continue; // help itself is in the header lines
        const auto usage = cli::commandUsage (command.name);
        // rfind with a start position of 0 only matches at the start, so this checks that the
        // usage begins with "kelvane-cli NAME ".
        EXPECT_EQ (usage.rfind (std::string ("kelvane-cli ") + command.name + " ", 0), 0u) << command.name << ":\n" << usage;
        EXPECT_TRUE (contains (usage, "Exit status:")) << command.name << ": the notes follow";
    }
    // Only the command's own lines: patch-info's usage is not patch-save's.
    EXPECT_FALSE (contains (cli::commandUsage ("patch-info"), "patch-save"));
    EXPECT_TRUE (contains (cli::commandUsage ("export-midi"), "--factory P")) << "both forms";
    EXPECT_TRUE (contains (cli::commandUsage ("export-midi"), "[--arp-octaves 1..3]")) << "both forms";
    // Only whole names match: "patch" is a prefix of two commands and still gets nothing, and so
    // does an unknown name.
    EXPECT_EQ (cli::commandUsage ("patch"), "");
    EXPECT_EQ (cli::commandUsage ("nonsense"), "");

    for (const auto& setting : kv::melodySettings)
    {
        std::string allowed = setting.allowedText();
        // A setting with a non-zero only[0] allows just three values, listed with "|" between them
        // (for length, 16|32|64). Otherwise allowedText gives its range.
        if (setting.only[0] != 0)
            allowed = std::to_string (setting.only[0]) + "|" + std::to_string (setting.only[1]) + "|" + std::to_string (setting.only[2]);
        // The allowed text must be followed by a space or a newline, so a longer range starting
        // with the same digits does not match.
        EXPECT_TRUE (contains (cli::usageText, "--" + std::string (setting.name) + " " + allowed + " ") ||
                     contains (cli::usageText, "--" + std::string (setting.name) + " " + allowed + "\n"))
            << setting.name;
    }
    // The seed's upper end is printed from maxMelodySeed, not typed into the usage text.
    EXPECT_TRUE (contains (cli::usageText, "--seed 1.." + std::to_string (kv::maxMelodySeed)));
}

TEST (CliHelp, HelpAndVersionPrintOnStandardOutputAndExitZero)
{
    // Help wins wherever -h or --help appears, even after other arguments: it prints that
    // command's usage, or all of it when there is no command.
    const std::pair<std::vector<std::string>, std::string> cases[] {
        { { "--help" }, cli::usageText },
        { { "-h" }, cli::usageText },
        { { "help" }, cli::usageText },
        { { "help", "--help" }, cli::usageText },
        { { "help", "render" }, cli::commandUsage ("render") },
        { { "render", "--help" }, cli::commandUsage ("render") },
        { { "export-midi", "--out", "x.mid", "-h" }, cli::commandUsage ("export-midi") },
        { { "--version" }, "kelvane-cli 0.6.1\n" },
    };
    for (const auto& [args, expected] : cases)
    {
        const auto run = runInProcess (args);
        EXPECT_EQ (run.exitCode, 0) << args[0];
        EXPECT_EQ (run.out, expected) << args[0];
        // Help goes only to standard output, with nothing on standard error.
        EXPECT_EQ (run.err, "") << args[0];
    }

    const auto unknown = runInProcess ({ "help", "frobnicate" });
    EXPECT_EQ (unknown.exitCode, 2);
    EXPECT_TRUE (contains (unknown.err, "unknown command 'frobnicate' (kelvane-cli --help lists them)")) << unknown.err;
    // No arguments at all, or an unknown command, is a usage error.
    EXPECT_EQ (runInProcess ({}).exitCode, 2);
    EXPECT_EQ (runInProcess ({ "frobnicate" }).exitCode, 2);

    // And as users run it.
    const auto spawned = runCli ({ "--help" });
    EXPECT_EQ (spawned.exitCode, 0);
    EXPECT_EQ (spawned.out.toStdString(), cli::usageText);
}

TEST (CliLists, ParamsListsEveryParameterFromTheTable)
{
    const auto run = runInProcess ({ "params" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto json = juce::JSON::parse (juce::String (run.out));
    // One JSON row per parameter, in table order.
    ASSERT_EQ (json.size(), kv::numParams);
    for (int i = 0; i < kv::numParams; ++i)
    {
        const auto& spec = kv::specs[(size_t) i];
        const auto& row = json[i];
        EXPECT_EQ ((int) row["index"], i);
        EXPECT_EQ (row["id"].toString(), spec.id);
        EXPECT_EQ (row["name"].toString(), spec.name);
        // Printed with enough digits to be the parameter's own floats.
        EXPECT_EQ ((float) (double) row["minimum"], spec.minimum) << spec.id;
        EXPECT_EQ ((float) (double) row["maximum"], spec.maximum) << spec.id;
        EXPECT_EQ ((float) (double) row["default"], spec.defaultValue) << spec.id;
        // A choice parameter has maximum + 1 choices, one for each index from 0 to maximum. Other
        // parameters have an empty list.
        EXPECT_EQ (row["choices"].size(), spec.isChoice() ? (int) spec.maximum + 1 : 0) << spec.id;
    }
    const auto row = [&json] (const char* id) { return json[kv::paramIndex (id)]; };
    EXPECT_EQ (row ("cutoff")["unit"].toString(), "Hz");
    EXPECT_EQ (row ("attack")["unit"].toString(), "s");
    EXPECT_EQ (row ("delayMs")["unit"].toString(), "ms");
    EXPECT_EQ (row ("pitchEnv")["unit"].toString(), "semitones");
    EXPECT_EQ (row ("morph")["unit"].toString(), "");
    EXPECT_EQ (row ("lfo2Target")["choices"][4].toString(), "Pan");
    // The raw text must show attack's minimum as 0.001, not the longer double expansion of that
    // float.
    EXPECT_TRUE (run.out.find ("\"minimum\":0.001,") != std::string::npos) << "attack's minimum as written";

    const auto table = runInProcess ({ "params", "--table" });
    ASSERT_EQ (table.exitCode, 0);
    std::istringstream lines (table.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline (lines, line);)
        rows.push_back (line);
    // The table has a heading line plus one line per parameter, so parameter i is on line i + 1.
    ASSERT_EQ (rows.size(), (size_t) kv::numParams + 1) << "a heading and one row each";
    EXPECT_TRUE (contains (rows[1 + (size_t) kv::paramIndex ("cutoff")], "25..18000"));
    EXPECT_TRUE (contains (rows[1 + (size_t) kv::paramIndex ("attack")], "0.001..4"));
    EXPECT_TRUE (contains (rows[1 + (size_t) kv::paramIndex ("filterSelect")], "0: Legacy, 1: LP 12,"));
    // Columns line up: every row has its range where the heading has it.
    const auto rangeColumn = rows[0].find ("range");
    // find returns the first occurrence of the range text, which must sit at the offset of "range"
    // in the heading.
    for (size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ (rows[r].find (kv::rangeText (kv::specs[r - 1])), rangeColumn) << rows[r];
}

TEST (CliLists, PresetNamesAreIndexNameAndCategoryOnePerLine)
{
    const auto run = runInProcess ({ "presets", "--names" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    std::istringstream lines (run.out);
    int index = 0;
    for (std::string line; std::getline (lines, line); ++index)
    {
        // This assertion stops the test before indexing past the bank if there are more lines than
        // presets.
        ASSERT_LT (index, kv::numPresets);
        const auto& preset = kv::presets()[(size_t) index];
        EXPECT_EQ (line, std::to_string (index) + "\t" + preset.name + "\t" + preset.category);
    }
    // The count must match, so missing lines fail as well as extra ones.
    EXPECT_EQ (index, kv::numPresets);
}

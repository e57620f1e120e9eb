// kelvane-cli presets: the factory bank as JSON, checked against the reviewed golden file.
// To rewrite the file on purpose, run this test with KELVANE_REGENERATE_GOLDEN=1 in the
// environment, then review the diff before committing it.

#include "sounds/FactoryBank.h"

#include <juce_core/juce_core.h>

#include "CliRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace testing_support;

namespace
{

const juce::File golden { KELVANE_TEST_DATA "/factory_bank.json" };

bool regenerating()
{
    const char* flag = std::getenv ("KELVANE_REGENERATE_GOLDEN");
    return flag != nullptr && std::strcmp (flag, "1") == 0;
}
} // namespace

TEST (CliPresets, PrintsTheWholeBankExactlyAsTheReviewedGoldenFile)
{
    const auto run = runCli ({ "presets" });
    ASSERT_EQ (run.exitCode, 0);

    if (regenerating())
    {
        ASSERT_TRUE (golden.replaceWithText (run.out, false, false, "\n"));
        GTEST_SKIP() << "rewrote " << golden.getFullPathName();
    }
    ASSERT_TRUE (golden.existsAsFile()) << golden.getFullPathName();
    // Nine significant digits per float: equal text means equal bits.
    EXPECT_TRUE (run.out == golden.loadFileAsString()) << "kelvane-cli presets differs from " << golden.getFullPathName();

    const auto parsed = juce::JSON::parse (run.out);
    ASSERT_TRUE (parsed.isArray());
    ASSERT_EQ (parsed.size(), kv::numPresets);
    for (int i = 0; i < kv::numPresets; ++i)
    {
        const auto& entry = parsed[i];
        EXPECT_EQ ((int) entry["index"], i);
        EXPECT_EQ (entry["name"].toString(), juce::String (kv::presets()[(size_t) i].name));
        EXPECT_EQ (entry["category"].toString(), juce::String (kv::presets()[(size_t) i].category));
        ASSERT_EQ (entry["values"].size(), kv::numParams) << i;
    }
}

TEST (CliPresets, RefusesUnknownArgumentsWithExitTwo)
{
    EXPECT_EQ (runCli ({ "presets", "--all" }).exitCode, 2);
    EXPECT_EQ (runCli ({ "presets", "extra" }).exitCode, 2);
}

/*
 * Checks the parameter table `kv::specs` and the conversion between the `kv::Params` record and
 * its flat value array. The table tests walk every row for unique ids and names, defaults inside
 * their range, a positive skew and choice ranges that match their choice strings. The record tests
 * go through `toValues` and `fromValues`, covering the count-to-choice mapping of unison and
 * arpeggio octaves, the exact round trip and truncation of fractional choices.
 */
#include "shell/Params.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST (ParameterTable, HasEightySixUniqueIdsWithDefaultsInRange)
{
    std::set<std::string> ids, names;
    int choices = 0;
    for (const auto& s : kv::specs)
    {
        ids.insert (s.id);
        names.insert (s.name);
        // Each default must lie in [minimum, maximum].
        EXPECT_LE (s.minimum, s.defaultValue) << s.id;
        EXPECT_GE (s.maximum, s.defaultValue) << s.id;
        EXPECT_GT (s.skew, 0.0f) << s.id;
        choices += s.isChoice() ? 1 : 0;
    }
    EXPECT_EQ (ids.size(), 86u);
    EXPECT_EQ (names.size(), 86u);
    EXPECT_EQ (choices, 24);
    // `paramIndex` gives a row's position by id, so the first and last rows fix the table order;
    // an unknown id gives -1.
    EXPECT_EQ (kv::paramIndex ("morph"), 0);
    EXPECT_EQ (kv::paramIndex ("lfo2FM"), 85);
    EXPECT_EQ (kv::paramIndex ("nope"), -1);
}

TEST (ParameterTable, ChoiceRowsSpanTheirChoiceLists)
{
    for (const auto& s : kv::specs)
    {
        if (! s.isChoice())
            continue;
        // A list of k entries has k-1 '|' separators, so counting starts at 1: "a|b|c" gives 3,
        // and the row's maximum must be 2.
        int count = 1;
        for (const char* c = s.choices; *c; ++c)
            count += *c == '|' ? 1 : 0;
        EXPECT_EQ (s.minimum, 0.0f) << s.id;
        EXPECT_EQ (s.maximum, (float) (count - 1)) << s.id;
    }
}

TEST (Params, DefaultRecordGivesTheTableDefaults)
{
    const auto values = kv::toValues (kv::Params {});
    for (int i = 0; i < kv::numParams; ++i)
        EXPECT_EQ (values[(size_t) i], kv::specs[(size_t) i].defaultValue) << kv::specs[(size_t) i].id;
}

TEST (Params, UnisonAndOctavesConvertBetweenCountsAndChoices)
{
    kv::Params p;
    p.unison = 3;
    p.arpOctaves = 3;
    // A unison count of 3 is stored as choice 1, and 3 arpeggio octaves as choice 2.
    auto values = kv::toValues (p);
    EXPECT_EQ (values[(size_t) kv::pidx::unison], 1.0f);
    EXPECT_EQ (values[(size_t) kv::pidx::arpOctaves], 2.0f);

    struct Case
    {
        float raw;
        int unison;
    };
    // For unison, 0.4 reads back as a count of 1 and 0.6 as 3, so the split lies between them; the
    // ends 0 and 1 give 1 and 3.
    for (auto c : { Case { 0.4f, 1 }, Case { 0.6f, 3 }, Case { 0.0f, 1 }, Case { 1.0f, 3 } })
    {
        values[(size_t) kv::pidx::unison] = c.raw;
        EXPECT_EQ (kv::fromValues (values).unison, c.unison) << c.raw;
    }
    values[(size_t) kv::pidx::arpOctaves] = 2.0f;
    EXPECT_EQ (kv::fromValues (values).arpOctaves, 3);
}

TEST (Params, EveryValueSurvivesTheRoundTrip)
{
    kv::ParamValues values {};
    for (int i = 0; i < kv::numParams; ++i)
    {
        const auto& s = kv::specs[(size_t) i];
        // Choice rows take their whole-number maximum and other rows 37% of their span, so every
        // field differs from its default and must pass through `Params` unchanged.
        values[(size_t) i] = s.isChoice() ? s.maximum : s.minimum + (s.maximum - s.minimum) * 0.37f;
    }
    EXPECT_EQ (kv::toValues (kv::fromValues (values)), values);

    values[(size_t) kv::paramIndex ("filterSelect")] = 5.9f; // choices truncate toward zero
    EXPECT_EQ (kv::fromValues (values).filterSelect, 5);
}

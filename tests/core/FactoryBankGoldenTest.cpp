// The whole factory bank against tests/data/factory_bank.json, bit for bit. The file is
// the output of `kelvane-cli presets`, reviewed by hand when it was made; rewrite it
// only on purpose (KELVANE_REGENERATE_GOLDEN=1, see tests/plugin/CliPresetsTest.cpp).

#include "sounds/FactoryBank.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
// One sound as the golden file lists it: its name, its category and its parameter values in file
// order.
struct GoldenEntry
{
    std::string name, category;
    std::vector<float> values;
};

// Reads the fixed layout the presets command writes; gives up on anything else.
class GoldenReader
{
public:
    explicit GoldenReader (std::string textIn) : text (std::move (textIn)) {}

    // Clears the entry, then searches for the three keys in this fixed order, each search starting
    // where the one before stopped. Returns false at the end of the text or on the first part that
    // does not parse, and pos stays wherever that happened.
    bool next (GoldenEntry& entry)
    {
        entry = {};
        return seek ("\"name\":") && readString (entry.name) && seek ("\"category\":") && readString (entry.category)
               && seek ("\"values\":[") && readNumbers (entry.values);
    }

private:
    // Searches only forward from pos and moves pos just past the key, so text before pos is never
    // read again.
    bool seek (const char* key)
    {
        const auto at = text.find (key, pos);
        if (at == std::string::npos)
            return false;
        pos = at + std::strlen (key);
        return true;
    }

    // pos must sit on the opening quote. A backslash makes the next character count as itself, so
    // an escaped quote becomes a quote but an escaped n becomes a plain n. Text that ends inside
    // the string returns false.
    bool readString (std::string& out)
    {
        if (pos >= text.size() || text[pos] != '"')
            return false;
        for (++pos; pos < text.size(); ++pos)
        {
            if (text[pos] == '"')
                return ++pos, true;
            if (text[pos] == '\\' && ++pos >= text.size())
                return false;
            out += text[pos];
        }
        return false;
    }

    // Each number is read with strtof and must be followed by exactly one character, which ends
    // the list only if it is ']'. For example, "0.5,1]" reads 0.5, skips ',', reads 1 and returns
    // true at ']'. An empty list "]" returns false, because strtof reads nothing there.
    bool readNumbers (std::vector<float>& out)
    {
        for (;;)
        {
            const char* start = text.c_str() + pos;
            char* end = nullptr;
            const float v = std::strtof (start, &end);
            if (end == start)
                return false;
            out.push_back (v);
            pos += (size_t) (end - start);
            if (pos >= text.size())
                return false;
            if (text[pos++] == ']')
                return true;
        }
    }

    std::string text;
    size_t pos = 0;
};
} // namespace

// Reads the whole file into one string and walks it once, entry by entry, next to the bank in
// index order.
TEST (FactoryBankGolden, EveryValueOfEverySoundMatchesTheReviewedFile)
{
    std::ifstream file (KELVANE_TEST_DATA "/factory_bank.json");
    ASSERT_TRUE (file.good()) << "missing " KELVANE_TEST_DATA "/factory_bank.json";
    std::stringstream text;
    text << file.rdbuf();

    GoldenReader reader (text.str());
    const auto& bank = kv::presets();
    GoldenEntry golden;
    for (int i = 0; i < kv::numPresets; ++i)
    {
        ASSERT_TRUE (reader.next (golden)) << "golden file ends before entry " << i;
        const auto& entry = bank[(size_t) i];
        EXPECT_EQ (entry.name, golden.name) << i;
        EXPECT_EQ (entry.category, golden.category) << i;
        // Checked before the value loop, because the loop indexes golden.values by every
        // parameter.
        ASSERT_EQ (golden.values.size(), (size_t) kv::numParams) << i;
        const auto values = kv::toValues (entry.params);
        // The bytes are compared instead of the floats, so 0.0 against -0.0, or two different NaN
        // bit patterns, count as a mismatch.
        for (int v = 0; v < kv::numParams; ++v)
            EXPECT_EQ (std::memcmp (&values[(size_t) v], &golden.values[(size_t) v], sizeof (float)), 0)
                << entry.name << " " << kv::specs[(size_t) v].id << ": " << values[(size_t) v] << " vs "
                << golden.values[(size_t) v];
    }
    // Once every preset has been matched, any further entry in the file is a failure.
    EXPECT_FALSE (reader.next (golden)) << "golden file has more than " << kv::numPresets << " entries";
}

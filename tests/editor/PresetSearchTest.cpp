// The browser's rules without a window: character tags, what a search finds, the
// category and favourites filters, and the three sort orders, over the factory bank.

#include "editor/PresetSearch.h"
#include "sounds/FactoryBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
// The factory bank every expectation reads names, categories and parameters from.
const kv::FactoryBank& bank()
{
    return kv::presets();
}

// Linear search by exact name; an unknown name is recorded as a non-fatal failure and gives -1.
int indexOf (const std::string& name)
{
    for (int d = 0; d < kv::numPresets; ++d)
        if (bank()[(size_t) d].name == name)
            return d;
    ADD_FAILURE() << "no sound named " << name;
    return -1;
}

// Collects the distinct categories of the listed sounds, so a case can say where its matches come
// from without listing indices; an empty list gives an empty set.
std::set<std::string> categoriesOf (const std::vector<int>& shown)
{
    std::set<std::string> out;
    for (int d : shown)
        out.insert (bank()[(size_t) d].category);
    return out;
}

// Nothing is marked, so the favourites filter, when on, keeps no sound.
browse::Favourites noFavourites {};

struct TagCase
{
    const char* what;
    // Captureless lambdas in the table convert to this pointer; each changes a default-constructed
    // Params.
    void (*change) (kv::Params&);
    const char* tags;
};

TEST (PresetCharacter, TagsFollowEngineModeAndStrictThresholds)
{
    // Tags run in a fixed order: engine, then one of Sequence, Arp, Slow, Percussive or Sustain,
    // then Zap, Motion, filter type and Mono. Thresholds are strict: attack 0.3 is not slow,
    // sustain 0.05 still sustains, and a pitch sweep must pass 3 in either direction, so -3.5 and
    // 12 zap while 3 does not.
    const TagCase cases[] {
        { "defaults", [] (kv::Params&) {}, "Classic / Sustain" },
        { "spectral wins over FM", [] (kv::Params& p) { p.waveBank = 1, p.osc2 = 3; }, "Spectral / Sustain" },
        { "FM", [] (kv::Params& p) { p.osc2 = 3; }, "FM / Sustain" },
        { "sequence wins over arp", [] (kv::Params& p) { p.sequenceMode = 2, p.arp = 1; }, "Classic / Sequence" },
        { "arp wins over slow", [] (kv::Params& p) { p.arp = 1, p.attack = 2.0f; }, "Classic / Arp" },
        { "attack exactly 0.3 is not slow", [] (kv::Params& p) { p.attack = 0.3f, p.sustain = 0.0f; }, "Classic / Percussive" },
        { "sustain exactly 0.05 sustains", [] (kv::Params& p) { p.sustain = 0.05f; }, "Classic / Sustain" },
        { "downward pitch sweep zaps", [] (kv::Params& p) { p.pitchEnv = -3.5f; }, "Classic / Sustain / Zap" },
        { "pitch sweep exactly 3 does not", [] (kv::Params& p) { p.pitchEnv = 3.0f; }, "Classic / Sustain" },
        { "second LFO alone moves", [] (kv::Params& p) { p.lfoDepth = 0.0f, p.lfo2Depth = 0.36f; }, "Classic / Sustain / Motion" },
        { "filter 2 is no tag", [] (kv::Params& p) { p.filterSelect = 2; }, "Classic / Sustain" },
        { "filter 4 is high-pass", [] (kv::Params& p) { p.filterSelect = 4; }, "Classic / Sustain / High-pass" },
        { "filter 5 is band-pass", [] (kv::Params& p) { p.filterSelect = 5; }, "Classic / Sustain / Band-pass" },
        { "every tag in order",
          [] (kv::Params& p) {
              // Filter 3 tags High-pass like filter 4, and stereo width 0 adds Mono.
              p.waveBank = 2, p.attack = 1.0f, p.pitchEnv = 12.0f, p.lfoDepth = 0.9f, p.filterSelect = 3, p.stereoWidth = 0.0f;
          },
          "Spectral / Slow / Zap / Motion / High-pass / Mono" },
    };
    for (const auto& c : cases)
    {
        kv::Params p;
        c.change (p);
        EXPECT_EQ (browse::character (p), c.tags) << c.what;
    }
    EXPECT_EQ (browse::character (bank()[(size_t) indexOf ("Root Pressure")].params), "Classic / Sustain");
    EXPECT_EQ (browse::character (bank()[(size_t) indexOf ("Crystal Steps")].params), "Classic / Arp / Motion / Band-pass");
}

struct SearchCase
{
    const char* search;
    size_t count;
    std::set<std::string> categories; // every listed sound's category; empty when none listed
};

TEST (PresetSearch, FindsNumbersWordsInAnyOrderAndCharacterTags)
{
    // Case and word order do not matter: spectral slow and slow spectral find the same 16 sounds.
    // mono matches through the character tag, as the loop below checks that every hit has stereo
    // width 0.
    const SearchCase cases[] {
        { "042", 1, { "Sequence" } },
        { "mono", 10, { "Psy Rolling Bass" } },
        { "spectral slow", 16, { "Atmospheres", "Evolving Pads" } },
        { "slow spectral", 16, { "Atmospheres", "Evolving Pads" } },
        { "  SLOW   Spectral ", 16, { "Atmospheres", "Evolving Pads" } }, // trimmed; extra spaces are empty words
        { "no such sound", 0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.search);
        const auto shown = browse::visibleSounds ({ c.search }, noFavourites);
        EXPECT_EQ (shown.size(), c.count);
        EXPECT_EQ (categoriesOf (shown), c.categories);
        // With the default order, results keep factory order.
        EXPECT_TRUE (std::is_sorted (shown.begin(), shown.end())) << "factory order";
    }
    const auto totem = browse::visibleSounds ({ "042" }, noFavourites);
    ASSERT_EQ (totem.size(), 1u);
    EXPECT_EQ (bank()[(size_t) totem[0]].name, "Binary Totem");
    EXPECT_EQ (browse::character (bank()[(size_t) totem[0]].params), "Spectral / Sequence / Band-pass");
    for (int d : browse::visibleSounds ({ "mono" }, noFavourites))
        EXPECT_EQ (bank()[(size_t) d].params.stereoWidth, 0.0f) << bank()[(size_t) d].name;
}

TEST (PresetSearch, PresetNumbersAreThreeDigitsFromOne)
{
    // Numbers are the index plus one, zero-padded to three digits: 41 becomes 042.
    EXPECT_EQ (browse::presetNumber (0), "001");
    EXPECT_EQ (browse::presetNumber (41), "042");
    EXPECT_EQ (browse::presetNumber (239), "240");
    // searchText starts with the number and the lowercased name, which is how the search 042
    // reaches Binary Totem.
    EXPECT_EQ (browse::searchText (41).rfind ("042 binary totem ", 0), 0u) << browse::searchText (41);
}

TEST (PresetSearch, CategoryAndFavouritesNarrowTheSearch)
{
    // Empty options list all 240 sounds in factory order.
    const auto all = browse::visibleSounds ({}, noFavourites);
    ASSERT_EQ (all.size(), 240u);
    for (int d = 0; d < 240; ++d)
        ASSERT_EQ (all[(size_t) d], d);

    // Category filter 1 takes every category; 7 narrows to sounds 50 to 59.
    EXPECT_EQ (browse::visibleSounds ({ "", 7 }, noFavourites), (std::vector<int> { 50, 51, 52, 53, 54, 55, 56, 57, 58, 59 }));
    EXPECT_TRUE (browse::visibleSounds ({ "mono", 2 }, noFavourites).empty()) << "mono sounds are not psy bass";

    browse::Favourites marked {};
    marked[3] = marked[57] = marked[200] = true;
    // Favourites only keeps the marked sounds in factory order and combines with the category:
    // within 50 to 59 only 57 is marked.
    EXPECT_EQ (browse::visibleSounds ({ "", 1, true }, marked), (std::vector<int> { 3, 57, 200 }));
    EXPECT_EQ (browse::visibleSounds ({ "", 7, true }, marked), (std::vector<int> { 57 }));
    EXPECT_TRUE (browse::visibleSounds ({ "", 1, true }, noFavourites).empty());
}

TEST (PresetSort, NameAndCategoryOrdersCompareBytes)
{
    // nameOrder compares names with std::string's less-than, byte by byte, and lists every sound
    // exactly once.
    const auto byName = browse::visibleSounds ({ "", 1, false, browse::nameOrder }, noFavourites);
    ASSERT_EQ (byName.size(), 240u);
    EXPECT_EQ (std::set<int> (byName.begin(), byName.end()).size(), 240u) << "every sound once";
    for (size_t i = 1; i < byName.size(); ++i)
        EXPECT_LE (bank()[(size_t) byName[i - 1]].name, bank()[(size_t) byName[i]].name);

    const auto byCategory = browse::visibleSounds ({ "", 1, false, browse::categoryOrder }, noFavourites);
    ASSERT_EQ (byCategory.size(), 240u);
    // Byte order puts digits before letters, so 303 Acid comes first.
    EXPECT_EQ (bank()[(size_t) byCategory.front()].category, "303 Acid");
    std::vector<std::string> categoryRun;
    // Records each category as its run starts; inside a run the names must not go down.
    for (size_t i = 0; i < byCategory.size(); ++i)
    {
        const auto& sound = bank()[(size_t) byCategory[i]];
        if (categoryRun.empty() || categoryRun.back() != sound.category)
            categoryRun.push_back (sound.category);
        else
            EXPECT_LE (bank()[(size_t) byCategory[i - 1]].name, sound.name) << sound.category;
    }
    // Twenty-four runs means no category is split. Uppercase bytes sort before lowercase, so FX
    // comes before Formant, and FM / Metallic before FX.
    ASSERT_EQ (categoryRun.size(), 24u) << "each category in one run";
    const auto position = [&] (const char* name) { return std::find (categoryRun.begin(), categoryRun.end(), name) - categoryRun.begin(); };
    EXPECT_LT (position ("FM / Metallic"), position ("FX"));
    EXPECT_LT (position ("FX"), position ("Formant"));

    // Sorting applies after the filters.
    const auto filtered = browse::visibleSounds ({ "mono", 1, false, browse::nameOrder }, noFavourites);
    // mono with name order gives the same ten sounds, now sorted by name.
    EXPECT_EQ (filtered.size(), 10u);
    EXPECT_TRUE (
        std::is_sorted (filtered.begin(), filtered.end(), [] (int a, int b) { return bank()[(size_t) a].name < bank()[(size_t) b].name; }));
}
} // namespace

/*
 * Decides which factory sounds the browser lists and in what order. Each sound gets a lower-case
 * search text made of its number, name, category and character tags. visibleSounds splits the
 * search once and walks every bank index in factory order. It keeps the sounds that pass the
 * category and favourites checks and whose text contains every search word as a substring. For the
 * name and category orders it then stable-sorts the result.
 */
#include "editor/PresetSearch.h"
#include "sounds/FactoryBank.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace browse
{
namespace
{
// The cast to unsigned char keeps bytes above 127 inside the range std::tolower accepts.
std::string lowerCase (std::string s)
{
    for (auto& c : s)
        c = (char) std::tolower ((unsigned char) c);
    return s;
}

// The search text trimmed and split at every space; empty words stay (they match anything).
std::vector<std::string> words (const std::string& search)
{
    const auto isSpace = [] (char c) { return std::isspace ((unsigned char) c) != 0; };
    const auto first = std::find_if_not (search.begin(), search.end(), isSpace);
    // The backward search stops at the first non-space, so an all-space search trims to an empty
    // text and becomes a single empty word, which lists everything.
    const auto last = std::find_if_not (search.rbegin(), std::make_reverse_iterator (first), isSpace).base();
    const std::string trimmed = lowerCase (std::string (first, last));

    std::vector<std::string> out;
    size_t start = 0;
    // Splits at single spaces only, so "soft   pad" gives soft, empty, empty, pad; a tab inside a
    // word does not split it.
    for (size_t space; (space = trimmed.find (' ', start)) != std::string::npos; start = space + 1)
        out.push_back (trimmed.substr (start, space - start));
    out.push_back (trimmed.substr (start));
    return out;
}

// The category and favourite tests come first, so the search text is built only for sounds that
// could be listed; words match anywhere and in any order, so "ad 04" finds a pad numbered 042.
bool listed (const Filter& filter, const Favourites& favourites, const std::vector<std::string>& searchWords, int index)
{
    if (! frame::inCategory (filter.categoryId, index) || (filter.favouritesOnly && ! favourites[(size_t) index]))
        return false;
    const std::string text = searchText (index);
    return std::all_of (searchWords.begin(), searchWords.end(),
                        [&] (const std::string& word) { return text.find (word) != std::string::npos; });
}
} // namespace

// One engine tag and one playing tag, each the first case that holds, then any extra tags: osc2 3,
// attack 0.5, pitchEnv -4 and stereoWidth 0, with the other fields at zero, give "FM / Slow / Zap
// / Mono".
std::string character (const kv::Params& p)
{
    std::string tags = p.waveBank != 0 ? "Spectral" : p.osc2 == 3 ? "FM" : "Classic";
    tags += p.sequenceMode != 0 ? " / Sequence"
            : p.arp != 0        ? " / Arp"
            : p.attack > 0.3f   ? " / Slow"
            : p.sustain < 0.05f ? " / Percussive"
                                : " / Sustain";
    if (std::abs (p.pitchEnv) > 3.0f)
        tags += " / Zap";
    if (p.lfoDepth > 0.35f || p.lfo2Depth > 0.35f)
        tags += " / Motion";
    if (p.filterSelect >= 3)
        tags += p.filterSelect <= 4 ? " / High-pass" : " / Band-pass";
    if (p.stereoWidth == 0.0f)
        tags += " / Mono";
    return tags;
}

// The conditional keeps 3 - size from wrapping for numbers of three or more digits, which stay
// unpadded: index 4 gives "005", index 239 "240".
std::string presetNumber (int index)
{
    std::string number = std::to_string (index + 1);
    return std::string (number.size() < 3 ? 3 - number.size() : 0, '0') + number;
}

std::string searchText (int index)
{
    const auto& sound = kv::presets()[(size_t) index];
    return lowerCase (presetNumber (index) + " " + sound.name + " " + sound.category + " " + character (sound.params));
}

std::vector<int> visibleSounds (const Filter& filter, const Favourites& favourites)
{
    const auto searchWords = words (filter.search);
    std::vector<int> shown;
    for (int d = 0; d < kv::numPresets; ++d)
        if (listed (filter, favourites, searchWords, d))
            shown.push_back (d);

    // Factory order needs no sort; stable_sort keeps bank order among sounds with equal keys.
    if (filter.sortId == nameOrder || filter.sortId == categoryOrder)
    {
        const auto& bank = kv::presets();
        const bool byCategory = filter.sortId == categoryOrder;
        std::stable_sort (shown.begin(), shown.end(), [&] (int a, int b) {
            const auto &x = bank[(size_t) a], &y = bank[(size_t) b];
            if (byCategory && x.category != y.category)
                return x.category < y.category;
            return x.name < y.name;
        });
    }
    return shown;
}
} // namespace browse

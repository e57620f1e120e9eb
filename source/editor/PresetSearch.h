#pragma once
// The preset browser's rules, apart from any component so they can be checked as tables:
// each sound's character tags, the text a search looks in, and which sounds a search,
// category filter and favourites mark list, in which order. Plain C++ over the factory
// bank; any thread (the bank is built on first use).

#include "editor/CategoryIds.h"
#include "shell/Params.h"
#include "sounds/PresetNames.h"

#include <array>
#include <string>
#include <vector>

namespace browse
{
// The sort box's ids.
inline constexpr int factoryOrder = 1, nameOrder = 2, categoryOrder = 3;

using Favourites = std::array<bool, kv::numPresets>;

struct Filter
{
    std::string search; // words separated by spaces, any case, any order
    int categoryId = frame::allSoundsId;
    bool favouritesOnly = false;
    int sortId = factoryOrder;
};

// The sound's character: engine, playing mode and the tags that stand out, joined by " / ".
std::string character (const kv::Params&);
// The preset number of a bank index, three digits: "042" for index 41.
std::string presetNumber (int index);
// What a search looks in: number, name, category and character, lower case.
std::string searchText (int index);
// The bank indices a filter lists, in display order.
std::vector<int> visibleSounds (const Filter&, const Favourites&);
} // namespace browse

#pragma once
// The factory bank: 240 sounds in 24 categories of ten, computed in memory on first
// use and shared, read-only, by every processor in the process.

#include "Params.h"

#include <array>

namespace kv
{
struct Preset
{
    const char* name;
    const char* category;
    Params params;
};

inline constexpr int numPresets = 240;

// The bank, built on the first call from any thread.
const std::array<Preset, numPresets>& presets();
} // namespace kv

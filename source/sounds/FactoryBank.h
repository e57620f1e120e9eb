#pragma once
// The factory bank: 240 sounds in 24 categories of ten, computed in memory on first
// use and shared, read-only, by every processor in the process. Program number p is
// bank entry p.
//
// Threads: `presets()` may be called from any thread; the first call builds the bank
// (others wait for it), later calls only read. Nothing builds it at library load.

#include "shell/Params.h"
#include "sounds/PresetNames.h"

#include <array>
#include <string>

namespace kv
{
struct Preset
{
    std::string name;
    std::string category;
    Params params;
};

using FactoryBank = std::array<Preset, numPresets>;

// The bank, built on the first call from any thread.
const FactoryBank& presets();

// Computes a fresh copy of the bank: recipes, signature sounds, then the voice
// factory. `presets()` calls it once; it is public so the build can be measured and
// checked for determinism.
FactoryBank buildFactoryBank();
} // namespace kv

#include "FactoryBank.h"

namespace kv
{
// Placeholder until the recipes land: every program is the default sound.
const std::array<Preset, numPresets>& presets()
{
    static const std::array<Preset, numPresets> bank = [] {
        std::array<Preset, numPresets> b {};
        for (auto& p : b)
            p = { "Init", "Init", Params {} };
        return b;
    }();
    return bank;
}
} // namespace kv

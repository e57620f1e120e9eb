#include "FactoryBank.h"

#include "Recipes.h"
#include "VoiceFactory.h"

namespace kv
{
FactoryBank buildFactoryBank()
{
    FactoryBank bank;
    for (int category = 0; category < numCategories; ++category)
    {
        for (int k = 0; k < presetsPerCategory; ++k)
        {
            auto& entry = bank[(size_t) (category * presetsPerCategory + k)];
            entry.params = Params {};
            applyRecipe (category, k, entry.params);
            entry.name = presetNames[(size_t) (category * presetsPerCategory + k)];
            entry.category = categoryNames[(size_t) category];
        }
    }
    applySignatures (bank);
    voiceFactory (bank);
    return bank;
}

const FactoryBank& presets()
{
    // Function-local: built on first use, never at load; concurrent first callers
    // wait for the one that builds.
    static const FactoryBank bank = buildFactoryBank();
    return bank;
}
} // namespace kv

#include "sounds/FactoryBank.h"

#include "sounds/Recipes.h"
#include "sounds/SignatureSounds.h"
#include "sounds/VoiceFactory.h"

namespace kv
{
FactoryBank buildFactoryBank()
{
    FactoryBank bank;
    for (int category = 0; category < numCategories; ++category)
    {
        for (int k = 0; k < presetsPerCategory; ++k)
        {
            const auto index = (size_t) (category * presetsPerCategory + k);
            auto& entry = bank[index];
            entry.params = Params {};
            applyRecipe (category, k, entry.params);
            entry.name = presetNames[index];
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

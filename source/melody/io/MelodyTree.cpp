/*
 * Turns a melody record into a "MELODY" ValueTree and back, and wraps that tree as XML text.
 * melodyTree writes the version, the seed and every setting through the melodySettings member
 * pointers, then one "STEP" child per step. readMelody checks the exact shape, the version, each
 * setting, the seed range and each step. It fills a local copy and checks valid() before
 * assigning, so the caller's record changes only on success. readMelodyXml caps the length, scans
 * the text, parses it and checks the element tree before handing the tree to readMelody.
 */
#include "melody/io/MelodyTree.h"

#include "melody/MelodySettings.h"
#include "melody/io/StrictText.h"
#include "melody/io/XmlLimits.h"

namespace kv
{
namespace
{
// These names are the stored text itself, so changing one makes readMelody refuse every phrase
// saved under the old name.
const juce::Identifier melodyType { "MELODY" }, stepType { "STEP" }, versionId { "version" }, seedId { "seed" };
const juce::Identifier degreeId { "degree" }, restId { "rest" }, accentId { "accent" }, slideId { "slide" },
    lockedId { "locked" };

// "version", "seed", then the settings in the table's order.
constexpr int numMelodyProperties = 16;
constexpr int numStepProperties = 5;

// Gives nothing when the property is missing, is binary or another non-text value, or is not a
// plain 32-bit decimal integer.
std::optional<int32_t> integerProperty (const juce::ValueTree& tree, const juce::Identifier& id)
{
    const auto* value = tree.getPropertyPointer (id);
    if (value == nullptr)
        return std::nullopt;
    const auto text = storedText (*value);
    return text ? readInt32Text (*text) : std::nullopt;
}

// "0" or "1" only.
bool readFlag (const juce::ValueTree& tree, const juce::Identifier& id, bool& flag)
{
    const auto* value = tree.getPropertyPointer (id);
    if (value == nullptr)
        return false;
    const auto text = storedText (*value);
    if (! text || (*text != "0" && *text != "1"))
        return false;
    flag = *text == "1";
    return true;
}

// Exactly five properties, each of the five read, means no unknown property can ride along; a flag
// other than "0" or "1" refuses the step.
bool readStep (const juce::ValueTree& child, Melody::Step& step)
{
    if (child.getType() != stepType || child.getNumChildren() != 0 || child.getNumProperties() != numStepProperties)
        return false;
    const auto degree = integerProperty (child, degreeId);
    if (! degree)
        return false;
    step.degree = *degree;
    return readFlag (child, restId, step.rest) && readFlag (child, accentId, step.accent)
           && readFlag (child, slideId, step.slide) && readFlag (child, lockedId, step.locked);
}
} // namespace

juce::ValueTree melodyTree (const Melody& melody)
{
    juce::ValueTree tree (melodyType);
    tree.setProperty (versionId, 1, nullptr);
    // Widened to 64 bits so that a seed above 2147483647 is not stored as a negative int.
    tree.setProperty (seedId, (juce::int64) melody.seed, nullptr);
    for (const auto& s : melodySettings)
        tree.setProperty (s.name, melody.*s.field, nullptr);

    for (const auto& step : melody.steps)
    {
        juce::ValueTree child (stepType);
        child.setProperty (degreeId, step.degree, nullptr);
        child.setProperty (restId, step.rest ? 1 : 0, nullptr);
        child.setProperty (accentId, step.accent ? 1 : 0, nullptr);
        child.setProperty (slideId, step.slide ? 1 : 0, nullptr);
        child.setProperty (lockedId, step.locked ? 1 : 0, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

bool readMelody (const juce::ValueTree& tree, Melody& melody)
{
    // The counts must match what melodyTree writes, so a tree with an extra or missing property or
    // step is refused.
    if (tree.getType() != melodyType || tree.getNumChildren() != Melody::maxSteps
        || tree.getNumProperties() != numMelodyProperties)
        return false;
    // A missing or unreadable version is nullopt, which does not equal 1, so it is refused as
    // well.
    if (integerProperty (tree, versionId) != 1)
        return false;

    Melody working;
    for (const auto& s : melodySettings)
    {
        const auto value = integerProperty (tree, s.name);
        if (! value)
            return false;
        working.*s.field = *value;
    }

    // The seed is read as 64-bit because it can exceed the 32-bit range; 0 and anything above
    // maxMelodySeed are refused.
    const auto* seedValue = tree.getPropertyPointer (seedId);
    const auto seedText = seedValue != nullptr ? storedText (*seedValue) : std::nullopt;
    const auto seed = seedText ? readInt64Text (*seedText) : std::nullopt;
    if (! seed || *seed < 1 || *seed > (int64_t) maxMelodySeed)
        return false;
    working.seed = (uint32_t) *seed;

    for (int k = 0; k < Melody::maxSteps; ++k)
        if (! readStep (tree.getChild (k), working.steps[(size_t) k]))
            return false;

    // Up to here each field was only checked to be an integer; valid() judges the values
    // themselves.
    if (! working.valid())
        return false;
    melody = working;
    return true;
}

juce::String melodyXml (const Melody& melody)
{
    return melodyTree (melody).toXmlString();
}

bool readMelodyXml (const juce::String& text, Melody& melody)
{
    // The length cap comes first, so oversized text is refused before it is scanned or parsed.
    if (text.length() > maxMelodyXmlChars)
        return false;
    // A phrase is 65 elements.
    if (! isPlainXml (text, Melody::maxSteps + 1))
        return false;
    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! isPlainTree (*xml))
        return false;
    // isPlainTree has already refused base64 attributes and text nodes, so the conversion cannot
    // allocate a block of a size the text claims.
    return readMelody (juce::ValueTree::fromXml (*xml), melody);
}
} // namespace kv

#include "shell/StateReader.h"

#include "sounds/FactoryBank.h"
#include "melody/io/MelodyTree.h"
#include "shell/ParameterTable.h"
#include "melody/io/StrictText.h"
#include "melody/io/XmlLimits.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iterator>

namespace kv
{
namespace
{
const juce::Identifier paramType { "PARAM" }, idId { "id" }, valueId { "value" };
const juce::Identifier programId { "program" }, schemaId { "schemaVersion" }, melodyXmlId { "melodyXml" };

// How many parameters each schema stored: the table grew at its end only.
struct Schema
{
    int version;
    int params;
};
constexpr Schema schemas[] { { 1, 26 }, { 2, 41 }, { 3, 45 }, { 4, 51 }, { stateSchemaVersion, numParams } };

constexpr uint32_t binaryXmlMagic = 0x21324356;

// The text that getXmlFromBinary would parse, checked before parsing (see XmlLimits).
bool blobTextLooksSane (const void* data, int size)
{
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return false;
    // The header declares the text's length; a blob shorter than that was cut off.
    // (The XML parser alone would take a text cut inside the closing tag.)
    const uint32_t declared = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared == 0 || declared > (uint32_t) size - 8)
        return false;
    const auto* text = static_cast<const char*> (data) + 8;
    return isPlainXml (std::string_view (text, declared), numParams + 1);
}

// Each child a PARAM with exactly an id and a value; ids known and unique; values
// finite numbers inside their range, whole for choices. Fills `seen` with row indices.
StateRefusal readParams (const juce::ValueTree& tree, std::array<bool, numParams>& seen)
{
    seen.fill (false);
    for (const auto& child : tree)
    {
        if (child.getType() != paramType || child.getNumChildren() != 0 || child.getNumProperties() != 2)
            return StateRefusal::unexpectedContent;
        const auto* id = child.getPropertyPointer (idId);
        const auto* value = child.getPropertyPointer (valueId);
        if (id == nullptr || value == nullptr)
            return StateRefusal::unexpectedContent;
        const auto idText = storedText (*id);
        const int index = idText ? paramIndex (idText->toStdString()) : -1;
        if (index < 0)
            return StateRefusal::unknownId;
        if (seen[(size_t) index])
            return StateRefusal::duplicatedId;
        seen[(size_t) index] = true;

        const auto valueText = storedText (*value);
        const auto number = valueText ? readNumberText (*valueText) : std::nullopt;
        if (! number)
            return StateRefusal::valueOutOfRange;
        const auto& spec = specs[(size_t) index];
        const float v = (float) *number;
        if (! std::isfinite (v) || v < spec.minimum || v > spec.maximum)
            return StateRefusal::valueOutOfRange;
        if (spec.isChoice() && v != std::floor (v))
            return StateRefusal::valueOutOfRange;
    }
    return StateRefusal::none;
}

// Returns the number of parameters stored by the schema the tree claims, after
// checking that the claim matches its shape; 0 when it does not.
int storedParamCount (const juce::ValueTree& tree, const std::array<bool, numParams>& seen)
{
    const int count = tree.getNumChildren();
    int version = 1; // a state without a version is schema 1
    if (const auto* stored = tree.getPropertyPointer (schemaId))
    {
        const auto text = storedText (*stored);
        const auto value = text ? readInt32Text (*text) : std::nullopt;
        if (! value || *value == 1)
            return 0; // schema 1 never wrote a version
        version = *value;
    }
    for (const auto& schema : schemas)
    {
        if (schema.version != version || schema.params != count)
            continue;
        // An older state holds exactly the first rows of the table.
        for (int i = 0; i < count; ++i)
            if (! seen[(size_t) i])
                return 0;
        return count;
    }
    return 0;
}

void appendDefaults (juce::ValueTree& tree, int from)
{
    for (int i = from; i < numParams; ++i)
    {
        juce::ValueTree child (paramType);
        child.setProperty (idId, specs[(size_t) i].id, nullptr);
        child.setProperty (valueId, (double) specs[(size_t) i].defaultValue, nullptr);
        tree.appendChild (child, nullptr);
    }
    tree.setProperty (schemaId, stateSchemaVersion, nullptr);
}

bool onlyKnownProperties (const juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (name != programId && name != schemaId && name != melodyXmlId)
            return false;
    }
    return true;
}

bool readProgram (const juce::ValueTree& tree, int& program)
{
    program = 0;
    const auto* stored = tree.getPropertyPointer (programId);
    if (stored == nullptr)
        return true;
    const auto text = storedText (*stored);
    const auto value = text ? readInt64Text (*text) : std::nullopt;
    if (! value)
        return false;
    program = (int) juce::jlimit<int64_t> (0, numPresets - 1, *value);
    return true;
}
} // namespace

const char* refusalName (StateRefusal refusal) noexcept
{
    static constexpr const char* names[] {
        "accepted",         "unreadable",      "too large",          "wrong type",       "unexpected content",
        "unknown id",       "duplicated id",   "value out of range", "program unreadable", "version mismatch",
        "melody invalid",
    };
    static_assert (std::size (names) == (size_t) StateRefusal::melodyInvalid + 1, "one name per refusal");
    const auto index = (size_t) refusal;
    return index < std::size (names) ? names[index] : "refused";
}

bool readState (const void* data, int size, const juce::Identifier& stateType, RestoredState& result, StateRefusal* why)
{
    const auto refuse = [why] (StateRefusal refusal) {
        if (why != nullptr)
            *why = refusal;
        return false;
    };
    if (! blobTextLooksSane (data, size))
        return refuse (StateRefusal::unreadable);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, size);
    if (xml == nullptr)
        return refuse (StateRefusal::unreadable);
    // Tag names compare exactly (hasTagName would also take "kelvane").
    if (xml->getTagName() != stateType.toString())
        return refuse (StateRefusal::wrongType);
    if (! isPlainTree (*xml))
        return refuse (StateRefusal::unexpectedContent);

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! onlyKnownProperties (tree))
        return refuse (StateRefusal::unexpectedContent);

    Melody melody;
    melody.generate (false);
    if (const auto* stored = tree.getPropertyPointer (melodyXmlId))
    {
        const auto text = storedText (*stored);
        if (! text || ! readMelodyXml (*text, melody))
            return refuse (StateRefusal::melodyInvalid);
    }

    std::array<bool, numParams> seen {};
    if (const auto refusal = readParams (tree, seen); refusal != StateRefusal::none)
        return refuse (refusal);
    const int stored = storedParamCount (tree, seen);
    if (stored == 0)
        return refuse (StateRefusal::versionMismatch);

    int program = 0;
    if (! readProgram (tree, program))
        return refuse (StateRefusal::badProgram);

    if (stored < numParams)
        appendDefaults (tree, stored);
    result.tree = tree;
    result.melody = melody;
    result.program = program;
    if (why != nullptr)
        *why = StateRefusal::none;
    return true;
}
} // namespace kv

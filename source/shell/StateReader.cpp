/*
 * Checks a saved state and turns it into the tree, phrase and program the processor takes over,
 * all or nothing. The blob's header and text are checked before the XML is parsed. After parsing,
 * the checks cover the root tag, the root's attributes, the phrase, each PARAM row, the claimed
 * schema against the rows present, and the program. `result` and `why` are written only at the
 * end. A state from an older schema gets the table's later rows appended at their defaults. Each
 * refusal carries a `StateRefusal` rule and a detail text that `Refusal::describe` joins with
 * `refusalName`.
 */
#include "shell/StateReader.h"

#include "melody/io/MelodyTree.h"
#include "melody/io/StrictText.h"
#include "melody/io/XmlLimits.h"
#include "shell/ParameterTable.h"
#include "shell/ParameterValues.h"
#include "sounds/FactoryBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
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
// Each schema stores an exact prefix of the table, and the last entry is always the current one.
// For example, a version 3 state must hold exactly 45 PARAM rows, and they must be table rows 0 to
// 44.
constexpr Schema schemas[] { { 1, 26 }, { 2, 41 }, { 3, 45 }, { 4, 51 }, { stateSchemaVersion, numParams } };

// The value the blob's first four bytes must hold, read little-endian, before anything after them
// is looked at.
constexpr uint32_t binaryXmlMagic = 0x21324356;

// The text that getXmlFromBinary would parse, checked before parsing (see XmlLimits).
// Returns an empty text when it looks sane, else what is wrong with it.
std::string blobTextProblem (const void* data, int size)
{
    // The header is eight bytes: this marker, then the declared text length. A blob of eight bytes
    // or fewer has no text at all, and a null or non-positive size is reported as empty.
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return size <= 0 ? "empty" : "not a state (no binary XML header)";
    // The header declares the text's length; a blob shorter than that was cut off.
    // (The XML parser alone would take a text cut inside the closing tag.)
    const uint32_t declared = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // The subtraction cannot wrap because `size` is above 8 here. For example, a 100-byte blob may
    // declare at most 92 bytes of text.
    if (declared == 0 || declared > (uint32_t) size - 8)
        return "cut off (shorter than its header says)";
    const auto* text = static_cast<const char*> (data) + 8;
    const char* why = nullptr;
    if (! isPlainXml (std::string_view (text, declared), numParams + 1, XmlComments::allowed, &why))
        return std::string ("the XML holds ") + why;
    return {};
}

// A stored text as a message shows it: quoted, printable, at most 40 characters.
std::string quoted (const juce::String& text)
{
    std::string out = "\"";
    const auto utf8 = text.toStdString();
    for (size_t i = 0; i < utf8.size() && i < 40; ++i)
    {
        const auto c = (unsigned char) utf8[i];
        // Printable ASCII is kept; quote, backslash, control bytes and every byte of 0x80 or above
        // become \xNN. A message therefore never carries raw control or multi-byte characters.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
            out += (char) c;
        else
        {
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\x%02x", c);
            out += escaped;
        }
    }
    // The cut is at 40 bytes, not characters, and the closing "..." shows that text was dropped.
    return out + (utf8.size() > 40 ? "...\"" : "\"");
}

std::string textOf (const juce::var& value)
{
    const auto text = storedText (value);
    // A value that `storedText` gives no text for is shown as "(binary data)" rather than quoted.
    return text ? quoted (*text) : "(binary data)";
}

// Each child a PARAM with exactly an id and a value; ids known and unique; values
// finite numbers inside their range, whole for choices. Fills `seen` with row indices.
Refusal readParams (const juce::ValueTree& tree, std::array<bool, numParams>& seen)
{
    seen.fill (false);
    for (const auto& child : tree)
    {
        if (child.getType() != paramType)
            return { StateRefusal::unexpectedContent, "element <" + child.getType().toString().toStdString() + ">" };
        const auto* id = child.getPropertyPointer (idId);
        const auto* value = child.getPropertyPointer (valueId);
        // Exactly two properties that include both id and value means no other attribute is
        // allowed.
        if (child.getNumChildren() != 0 || child.getNumProperties() != 2 || id == nullptr || value == nullptr)
            return { StateRefusal::unexpectedContent, "a PARAM needs exactly the attributes id and value, and no elements inside" };
        const auto idText = storedText (*id);
        // An id that is not text counts as unknown, the same as an id not found in the table.
        const int index = idText ? paramIndex (idText->toStdString()) : -1;
        if (index < 0)
            return { StateRefusal::unknownId, "id = " + textOf (*id) };
        // A repeated id is caught before its value is read, so a duplicate is reported even when
        // both values are valid.
        if (seen[(size_t) index])
            return { StateRefusal::duplicatedId, "id = " + textOf (*id) + " appears twice" };
        seen[(size_t) index] = true;

        const auto valueText = storedText (*value);
        const auto number = valueText ? readNumberText (*valueText) : std::nullopt;
        const auto& spec = specs[(size_t) index];
        // The number is converted with `toParameterFloat` before `accepts` checks it, so the range
        // test applies to the float the parameter would hold. A choice must also be whole.
        if (! number || ! accepts (spec, toParameterFloat (*number)))
            return { StateRefusal::valueOutOfRange, std::string (spec.id) + " = " + textOf (*value) + " (" +
                                                        (spec.isChoice() ? "a choice index within " : "a number within ") +
                                                        rangeText (spec) + ")" };
    }
    return {};
}

// Returns the number of parameters stored by the schema the tree claims, after
// checking that the claim matches its shape; 0 (and the mismatch in `detail`) when it
// does not.
int storedParamCount (const juce::ValueTree& tree, const std::array<bool, numParams>& seen, std::string& detail)
{
    const int count = tree.getNumChildren();
    // Only a state without the attribute is schema 1. An explicit "1" is refused below, as is any
    // value `readInt32Text` cannot read.
    int version = 1; // a state without a version is schema 1
    std::string claimed = "no schemaVersion";
    if (const auto* stored = tree.getPropertyPointer (schemaId))
    {
        claimed = "schemaVersion = " + textOf (*stored);
        const auto text = storedText (*stored);
        const auto value = text ? readInt32Text (*text) : std::nullopt;
        if (! value || *value == 1)
        {
            detail = claimed + " (schema 1 states carry no version)";
            return 0;
        }
        version = *value;
    }
    detail = std::to_string (count) + " parameters with " + claimed;
    for (const auto& schema : schemas)
    {
        // Both the version and the row count must match one entry. For example, version 4 with 50
        // rows matches nothing and falls through to return 0 with the detail set above.
        if (schema.version != version || schema.params != count)
            continue;
        // An older state holds exactly the first rows of the table.
        for (int i = 0; i < count; ++i)
            if (! seen[(size_t) i])
            {
                detail = "schema " + std::to_string (version) + " holds the first " + std::to_string (count) + " parameters; " +
                         specs[(size_t) i].id + " is missing";
                return 0;
            }
        detail.clear();
        return count;
    }
    return 0;
}

// Appends table rows `from` to numParams - 1 at their defaults and stamps the current schema. For
// example, a schema 3 tree with 45 rows gets rows 45 onward.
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

// The first attribute of the root that a state never holds, or an empty name.
juce::Identifier unknownProperty (const juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (name != programId && name != schemaId && name != melodyXmlId)
            return name;
    }
    return {};
}

// A missing program reads as 0. A whole number outside the bank is clamped: -3 becomes 0, and a
// large value becomes numPresets - 1. Text that is not a whole number refuses the state.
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
    // The names follow the enum's order, and this assertion stops the two from drifting apart in
    // length.
    static_assert (std::size (names) == (size_t) StateRefusal::melodyInvalid + 1, "one name per refusal");
    const auto index = (size_t) refusal;
    // A value past the table gets a generic name instead of reading out of bounds.
    return index < std::size (names) ? names[index] : "refused";
}

std::string Refusal::describe() const
{
    return detail.empty() ? std::string (refusalName (rule)) : std::string (refusalName (rule)) + ": " + detail;
}

// The cheap checks on raw bytes come first, so the parser only sees text that has passed them.
// `result` is written only after every check has passed.
bool readState (const void* data, int size, const juce::Identifier& stateType, RestoredState& result, Refusal* why)
{
    const auto refuse = [why] (StateRefusal rule, std::string detail = {}) {
        if (why != nullptr)
            *why = { rule, std::move (detail) };
        return false;
    };
    if (auto problem = blobTextProblem (data, size); ! problem.empty())
        return refuse (StateRefusal::unreadable, std::move (problem));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, size);
    if (xml == nullptr)
        return refuse (StateRefusal::unreadable, "the XML does not parse");
    // Tag names compare exactly (hasTagName would also take "kelvane").
    if (xml->getTagName() != stateType.toString())
        return refuse (StateRefusal::wrongType,
                       "root element <" + xml->getTagName().toStdString() + ">, expected <" + stateType.toString().toStdString() + ">");
    if (! isPlainTree (*xml))
        return refuse (StateRefusal::unexpectedContent, "text between elements, or a binary (base64:) attribute");

    auto tree = juce::ValueTree::fromXml (*xml);
    if (const auto unknown = unknownProperty (tree); unknown.isValid())
        return refuse (StateRefusal::unexpectedContent,
                       "attribute " + unknown.toString().toStdString() + " on <" + stateType.toString().toStdString() + ">");

    Melody melody;
    // A state without melodyXml still restores with this freshly generated phrase. A present but
    // unreadable phrase refuses the whole state.
    melody.generate (false);
    if (const auto* stored = tree.getPropertyPointer (melodyXmlId))
    {
        const auto text = storedText (*stored);
        if (! text || ! readMelodyXml (*text, melody))
            return refuse (StateRefusal::melodyInvalid, "melodyXml does not hold a phrase this version can read");
    }

    std::array<bool, numParams> seen {};
    if (auto refusal = readParams (tree, seen); refusal.rule != StateRefusal::none)
        return refuse (refusal.rule, std::move (refusal.detail));
    std::string mismatch;
    // `seen` from `readParams` lets the schema check name the first table row an older state
    // lacks.
    const int stored = storedParamCount (tree, seen, mismatch);
    if (stored == 0)
        return refuse (StateRefusal::versionMismatch, std::move (mismatch));

    int program = 0;
    if (! readProgram (tree, program))
        return refuse (StateRefusal::badProgram, "program = " + textOf (tree.getProperty (programId)) + " (a whole number)");

    // Only states from older schemas reach this point with fewer rows than the table holds.
    if (stored < numParams)
        appendDefaults (tree, stored);
    result.tree = tree;
    result.melody = melody;
    result.program = program;
    // On success `why` is reset to an empty Refusal, so a caller reusing it never sees an earlier
    // refusal.
    if (why != nullptr)
        *why = {};
    return true;
}
} // namespace kv

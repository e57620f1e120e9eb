#pragma once
// The strict reader of the plug-in state blob (also the content of a patch file).
// It checks and, for the four older schemas, migrates a state into the current
// shape without touching the processor; the processor takes the result over only
// when every check passed. Message thread or the host's state thread.

#include "melody/Melody.h"

#include <juce_data_structures/juce_data_structures.h>

#include <string>

namespace kv
{
inline constexpr int stateSchemaVersion = 5;
inline constexpr int maxPatchFileBytes = 1048576;

struct RestoredState
{
    juce::ValueTree tree; // the parameter tree in the current schema
    Melody melody;        // the stored phrase, or the default seed-1 phrase
    int program = 0;      // already limited to the factory bank
};

// Why a state or patch file was refused: the first rule it broke.
enum class StateRefusal
{
    none,
    unreadable,        // no file, an empty or cut-off blob, or text that is not our XML
    tooLarge,          // a patch file above maxPatchFileBytes
    wrongType,         // the root element is not the state type
    unexpectedContent, // an attribute or element a state never holds
    unknownId,
    duplicatedId,
    valueOutOfRange, // not a finite number within the range, or not whole for a choice
    badProgram,
    versionMismatch, // the parameters stored do not match the schema version claimed
    melodyInvalid,
};

// A short lower-case name of the rule, for messages ("value out of range").
const char* refusalName (StateRefusal refusal) noexcept;

// Why a state was refused, for the person who edited the file: the rule and what in
// the state broke it (`cutoff = "800abc" (a number within 25..18000)`).
struct Refusal
{
    StateRefusal rule = StateRefusal::none;
    std::string detail; // empty when the rule says it all

    // "value out of range: cutoff = \"800abc\" (a number within 25..18000)"; one line.
    std::string describe() const;
};

// `why`, when given, receives the refusal (rule StateRefusal::none on success).
bool readState (const void* data, int size, const juce::Identifier& stateType, RestoredState& result, Refusal* why = nullptr);
} // namespace kv

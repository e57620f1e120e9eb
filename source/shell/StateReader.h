#pragma once
// The strict reader of the plug-in state blob (also the content of a patch file).
// It checks and, for the four older schemas, migrates a state into the current
// shape without touching the processor; the processor takes the result over only
// when every check passed. Message thread or the host's state thread.

#include "Melody.h"

#include <juce_data_structures/juce_data_structures.h>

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

bool readState (const void* data, int size, const juce::Identifier& stateType, RestoredState& result);
} // namespace kv

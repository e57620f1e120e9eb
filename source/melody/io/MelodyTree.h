#pragma once
// The phrase as stored inside the plug-in state: a "MELODY" tree with 16 integer
// properties and 64 "STEP" children, and its XML text. The reader accepts only what
// the writer could have produced for a valid phrase, and on any refusal leaves the
// caller's record untouched. Message thread only (allocates).

#include "melody/Melody.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kv
{
juce::ValueTree melodyTree (const Melody& melody);
bool readMelody (const juce::ValueTree& tree, Melody& melody);

// The XML text embedded in the plug-in state, and its strict reader (size, shape,
// then readMelody).
inline constexpr int maxMelodyXmlChars = 32768;
juce::String melodyXml (const Melody& melody);
bool readMelodyXml (const juce::String& text, Melody& melody);
} // namespace kv

#pragma once
// Strict readers for numbers stored as text. A stored number is accepted only in the
// exact form our writers produce: no spaces, no leading zeros, no sign on zero, no
// trailing characters. Anything else is refused rather than guessed at.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace kv
{
// Decimal integer text that prints back identically as a 64-bit integer ("7", "-12").
std::optional<int64_t> readInt64Text (const juce::String& text);

// The same, limited to the 32-bit range.
std::optional<int32_t> readInt32Text (const juce::String& text);

// A complete decimal floating-point text ("0.15", "1800", "1e-05"); no hex, no spaces.
// Infinite and NaN texts are returned as such: the caller checks finiteness.
std::optional<double> readNumberText (const juce::String& text);

// The text of a stored value as a host gave it back: strings as they are, numbers
// printed the way juce::var prints them; binary data gives nothing.
std::optional<juce::String> storedText (const juce::var& value);
} // namespace kv

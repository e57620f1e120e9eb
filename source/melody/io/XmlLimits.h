#pragma once
// Guards run on stored XML before and after JUCE parses it. The parser and the
// element destructor recurse once per nesting level, so deeply nested input could
// exhaust a host thread's stack; our formats are at most two levels deep and have a
// known number of elements, so anything with more tags than that is refused unparsed.

#include <juce_core/juce_core.h>

namespace kv
{
// True when the text holds few enough '<' for `elements` elements (an opening and a
// closing tag each) plus an XML declaration.
bool withinElementBudget (const juce::String& text, int elements);
bool withinElementBudget (const char* utf8, size_t bytes, int elements);

// True when no element below `xml` is a text node (the tree form has no place for text).
bool hasOnlyElements (const juce::XmlElement& xml);
} // namespace kv

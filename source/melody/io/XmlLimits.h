#pragma once
// Guards run on stored XML before and after JUCE parses it.
// - The parser and the element destructor recurse once per nesting level, so deeply
//   nested input could exhaust a host thread's stack. Our formats are two levels deep
//   with a known number of elements, so text with more tags than that is refused.
// - The parser loops forever on a processing instruction followed by text inside an
//   element, and a hexadecimal character reference cut off by the end of the text
//   ("&#x") makes it read past the text. Our writers put "<?" only in the leading
//   declaration, never write CDATA or a DOCTYPE and escape characters only in decimal
//   ("&#10;"), so text holding those is refused. A patch file's comments ("<!--")
//   are what people add to a sound they edit by hand: where the caller allows them
//   they are taken (the parser skips them) and do not count as tags, though any "<"
//   inside one still does. Other stored texts stay as our writers make them.
// - Our writers produce plain ASCII; anything else (a NUL, invalid UTF-8) is refused.

#include <juce_core/juce_core.h>

#include <string_view>

namespace kv
{
// True when the text is printable ASCII with at most enough tags for `elements`
// elements (an opening and a closing tag each) plus the declaration, and holds no
// markup our writers never produce (comments excepted when `comments` is allowed).
// On refusal `why`, when given, receives a short description of what was found.
enum class XmlComments
{
    refused,
    allowed
};
bool isPlainXml (std::string_view utf8, int elements, XmlComments comments = XmlComments::refused, const char** why = nullptr);
bool isPlainXml (const juce::String& text, int elements, XmlComments comments = XmlComments::refused, const char** why = nullptr);

// True when `xml` converts to a tree without surprises: no text nodes below it (a tree
// has no place for text) and no attribute named "base64:...", which ValueTree::fromXml
// decodes into a block of whatever size the text claims (our writers store no binary).
bool isPlainTree (const juce::XmlElement& xml);
} // namespace kv

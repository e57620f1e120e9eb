#include "melody/io/XmlLimits.h"

namespace kv
{
namespace
{
bool isAsciiText (char c) { return (c >= 0x20 && c <= 0x7e) || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

bool isPlainXml (std::string_view utf8, int elements)
{
    for (const char c : utf8)
        if (! isAsciiText (c))
            return false;
    if (utf8.find ("&#x") != std::string_view::npos || utf8.find ("&#X") != std::string_view::npos)
        return false;

    const size_t budget = 2 * (size_t) elements + 1;
    const size_t start = utf8.find_first_not_of (" \t\r\n");
    size_t tags = 0;
    for (size_t i = utf8.find ('<'); i != std::string_view::npos; i = utf8.find ('<', i + 1))
    {
        if (++tags > budget)
            return false;
        const char next = i + 1 < utf8.size() ? utf8[i + 1] : '\0';
        if (next == '!' || (next == '?' && i != start))
            return false;
    }
    return true;
}

bool isPlainXml (const juce::String& text, int elements)
{
    return isPlainXml (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()), elements);
}

bool isPlainTree (const juce::XmlElement& xml)
{
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        if (xml.getAttributeName (i).startsWith ("base64:"))
            return false;
    // Two levels are all our formats use; the tag budget keeps this recursion shallow.
    for (const auto* child : xml.getChildIterator())
        if (child->isTextElement() || ! isPlainTree (*child))
            return false;
    return true;
}
} // namespace kv

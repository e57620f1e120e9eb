/*
 * Cheap text checks run before juce::parseXML, and a tree check runs after it, so stored XML that
 * the parser could mishandle never reaches it. isPlainXml scans the bytes for non-ASCII
 * characters, hex character references and a tag count over budget, while isPlainTree walks the
 * parsed elements.
 */
#include "melody/io/XmlLimits.h"

namespace kv
{
namespace
{
// Whether char is signed or not, any byte of a multi-byte UTF-8 sequence is negative or above
// 0x7e, so non-ASCII text fails here.
bool isAsciiText (char c) { return (c >= 0x20 && c <= 0x7e) || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

bool isPlainXml (std::string_view utf8, int elements, XmlComments comments, const char** why)
{
    const auto refuse = [why] (const char* what) {
        if (why != nullptr)
            *why = what;
        return false;
    };
    for (const char c : utf8)
        if (! isAsciiText (c))
            return refuse ("a character that is not printable ASCII");
    if (utf8.find ("&#x") != std::string_view::npos || utf8.find ("&#X") != std::string_view::npos)
        return refuse ("a hexadecimal character reference");

    // One opening and one closing tag per element, plus the declaration: 65 elements allow 131
    // "<".
    const size_t budget = 2 * (size_t) elements + 1;
    // The declaration may follow leading whitespace only; on all-blank text this is npos, which no
    // tag position equals.
    const size_t start = utf8.find_first_not_of (" \t\r\n");
    size_t tags = 0;
    for (size_t i = utf8.find ('<'); i != std::string_view::npos; i = utf8.find ('<', i + 1))
    {
        if (comments == XmlComments::allowed && utf8.compare (i, 4, "<!--") == 0)
            continue; // a comment: the parser skips it; a "<" inside it is still counted
        if (++tags > budget)
            return refuse ("more elements than it can hold");
        const char next = i + 1 < utf8.size() ? utf8[i + 1] : '\0';
        if (next == '!')
            return refuse (comments == XmlComments::allowed ? "markup other than a comment (\"<!\")" : "markup (\"<!\")");
        if (next == '?' && i != start)
            return refuse ("a processing instruction (\"<?\") after the start");
    }
    return true;
}

bool isPlainXml (const juce::String& text, int elements, XmlComments comments, const char** why)
{
    return isPlainXml (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()), elements, comments, why);
}

bool isPlainTree (const juce::XmlElement& xml)
{
    // Any attribute named "base64:..." refuses the whole tree, at any depth.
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

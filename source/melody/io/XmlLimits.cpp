#include "XmlLimits.h"

namespace kv
{
namespace
{
size_t tagBudget (int elements) { return 2 * (size_t) elements + 1; }
} // namespace

bool withinElementBudget (const juce::String& text, int elements)
{
    size_t tags = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && ++tags > tagBudget (elements))
            return false;
    return true;
}

bool withinElementBudget (const char* utf8, size_t bytes, int elements)
{
    size_t tags = 0;
    for (size_t i = 0; i < bytes; ++i)
        if (utf8[i] == '<' && ++tags > tagBudget (elements))
            return false;
    return true;
}

bool hasOnlyElements (const juce::XmlElement& xml)
{
    // Two levels are all our formats use; the budget above keeps this recursion shallow.
    for (const auto* child : xml.getChildIterator())
        if (child->isTextElement() || ! hasOnlyElements (*child))
            return false;
    return true;
}
} // namespace kv

/*
 * Turns a stored property back into a number only when its text is exactly what our writers print,
 * so a hand-edited or foreign value is refused rather than coerced. storedText extracts the text,
 * then readInt64Text or readNumberText parses it, and readInt32Text narrows the 64-bit reading.
 */
#include "melody/io/StrictText.h"

#include <charconv>
#include <string>

namespace kv
{
std::optional<int64_t> readInt64Text (const juce::String& text)
{
    const std::string s = text.toStdString();
    // Twenty characters is the length of the longest 64-bit integer, "-9223372036854775808".
    if (s.empty() || s.size() > 20)
        return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars (s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    // Printing back must give the same text: refuses "07", "-0" and "+7".
    if (std::to_string (value) != s)
        return std::nullopt;
    return value;
}

std::optional<int32_t> readInt32Text (const juce::String& text)
{
    const auto value = readInt64Text (text);
    if (! value || *value < INT32_MIN || *value > INT32_MAX)
        return std::nullopt;
    return (int32_t) *value;
}

std::optional<double> readNumberText (const juce::String& text)
{
    const std::string s = text.toStdString();
    if (s.empty() || s.size() > 64)
        return std::nullopt;
    double value = 0.0;
    // Unlike the integer readers, this has no print-back check, so both "1.50" and "1e-05" are
    // accepted.
    const auto [end, error] = std::from_chars (s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::optional<juce::String> storedText (const juce::var& value)
{
    if (value.isBinaryData() || value.isObject() || value.isArray() || value.isMethod() || value.isVoid()
        || value.isUndefined())
        return std::nullopt;
    return value.toString();
}
} // namespace kv

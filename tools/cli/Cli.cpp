#include "Cli.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace cli
{
Args::Args (int argc, const char* const* argv, int first)
{
    for (int i = first; i < argc; ++i)
        items.emplace_back (argv[i]);
    used.assign (items.size(), false);
}

bool Args::flag (const char* name)
{
    bool found = false;
    for (size_t i = 0; i < items.size(); ++i)
        if (! used[i] && items[i] == name)
            used[i] = found = true;
    return found;
}

std::vector<std::string> Args::all (const char* name)
{
    std::vector<std::string> values;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (used[i] || items[i] != name)
            continue;
        if (i + 1 >= items.size())
            throw UsageError { std::string (name) + " needs a value" };
        used[i] = used[i + 1] = true;
        values.push_back (items[i + 1]);
        ++i;
    }
    return values;
}

std::optional<std::string> Args::text (const char* name)
{
    auto values = all (name);
    if (values.empty())
        return std::nullopt;
    if (values.size() > 1)
        throw UsageError { std::string (name) + " given more than once" };
    return values.front();
}

std::optional<std::string> Args::path (const char* name)
{
    auto value = text (name);
    if (value)
        checkedPath (*value, name);
    return value;
}

std::string checkedPath (const std::string& path, const char* what)
{
    if (path.empty())
        throw UsageError { std::string (what) + " is an empty argument: give a file name" };
    return path;
}

std::optional<double> Args::number (const char* name)
{
    auto value = text (name);
    if (! value)
        return std::nullopt;
    char* end = nullptr;
    const double result = std::strtod (value->c_str(), &end);
    if (value->empty() || *end != '\0' || ! std::isfinite (result))
        throw UsageError { std::string (name) + " needs a number, not '" + *value + "'" };
    return result;
}

std::optional<int> Args::integer (const char* name)
{
    auto value = text (name);
    if (! value)
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long result = std::strtol (value->c_str(), &end, 10);
    if (value->empty() || *end != '\0' || errno != 0 || result < INT32_MIN || result > INT32_MAX)
        throw UsageError { std::string (name) + " needs a whole number, not '" + *value + "'" };
    return (int) result;
}

std::vector<std::string> Args::positional()
{
    std::vector<std::string> values;
    for (size_t i = 0; i < items.size(); ++i)
        if (! used[i] && items[i].rfind ("--", 0) != 0)
        {
            used[i] = true;
            values.push_back (items[i]);
        }
    return values;
}

void Args::finish() const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (! used[i])
            throw UsageError { "unknown argument '" + items[i] + "'" };
}

std::string jsonFloat (double value)
{
    if (! std::isfinite (value))
        return "null";
    char text[40];
    std::snprintf (text, sizeof (text), "%.9g", value);
    return text;
}

namespace
{
// Length of the well-formed UTF-8 sequence at `p` (at most `left` bytes), or 0.
size_t utf8SequenceLength (const unsigned char* p, size_t left)
{
    const auto in = [] (unsigned char c, int low, int high) { return c >= low && c <= high; };
    const unsigned char lead = p[0];
    size_t length = 0;
    int low = 0x80, high = 0xbf; // the range of the second byte; later ones are always 80..bf
    if (lead < 0x80)
        return 1;
    if (in (lead, 0xc2, 0xdf))
        length = 2;
    else if (in (lead, 0xe0, 0xef))
    {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;  // no overlong forms
        high = lead == 0xed ? 0x9f : 0xbf; // no surrogates
    }
    else if (in (lead, 0xf0, 0xf4))
    {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf; // nothing beyond U+10FFFF
    }
    if (length == 0 || left < length || ! in (p[1], low, high))
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (! in (p[i], 0x80, 0xbf))
            return 0;
    return length;
}
} // namespace

std::string jsonString (const juce::String& text)
{
    // File names are bytes, not always UTF-8; a byte that is not part of a well-formed
    // sequence becomes U+FFFD, so the output stays valid JSON text.
    const auto bytes = text.toStdString();
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size();)
    {
        const auto length = utf8SequenceLength (p + i, bytes.size() - i);
        const auto c = (char) p[i];
        if (length == 0)
            out += "\xef\xbf\xbd";
        else if (length > 1)
            out.append (bytes, i, length);
        else if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if ((unsigned char) c < 0x20)
        {
            char esc[8];
            std::snprintf (esc, sizeof (esc), "\\u%04x", (unsigned) c);
            out += esc;
        }
        else
            out += c;
        i += std::max<size_t> (length, 1);
    }
    return out + "\"";
}

int fail (const juce::String& message)
{
    std::cerr << "kelvane-cli: " << message << std::endl;
    return failed;
}
} // namespace cli

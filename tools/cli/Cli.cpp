/*
 * Reads the tool's arguments by consuming them. Each reader marks the items it matches as used, so
 * later readers and positional() skip them. finish() then refuses whatever no reader took, so it
 * comes after all reads. text() builds on all(), and number, integer and path build on text(). The
 * file also formats JSON values and reports failures on standard error.
 */
#include "Cli.h"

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

// Every unused occurrence of the flag is consumed, so a repeated flag counts once and leaves
// nothing behind for finish.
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
        // A flag that is the last item has no value. That is a usage error, not an empty value.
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
    // The whole string must parse. "1.5x" stops at the x and is refused, as are an empty string
    // and a result of inf or nan.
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
    // errno is cleared first so a strtol range error shows. Values that fit a long but not a
    // 32-bit int are refused as well.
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
    // %.9g gives nine significant digits, enough for a float to read back exactly. Non-finite
    // values become null because JSON has no infinity or NaN.
    std::snprintf (text, sizeof (text), "%.9g", value);
    return text;
}

std::string jsonString (const juce::String& text)
{
    std::string out = "\"";
    for (auto c : text.toStdString())
    {
        switch (c)
        {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if ((unsigned char) c < 0x20)
                {
                    char esc[8];
                    std::snprintf (esc, sizeof (esc), "\\u%04x", (unsigned) c);
                    out += esc;
                }
                else
                    out += c;
        }
    }
    return out + "\"";
}

int fail (const juce::String& message)
{
    std::cerr << "kelvane-cli: " << message << std::endl;
    return failed;
}
} // namespace cli

/*
 * Turns numbers read from text into parameter floats, checks a float against a row, and formats
 * ranges and units for messages. `rangeText` builds on `shortestText`.
 */
#include "shell/ParameterValues.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kv
{
float toParameterFloat (double value) noexcept
{
    if (std::isnan (value))
        return std::numeric_limits<float>::quiet_NaN();
    // Compared in double before the cast, so e.g. 1e39 becomes +infinity, which `accepts` refuses.
    if (std::abs (value) > (double) std::numeric_limits<float>::max())
        return value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return (float) value;
}

bool accepts (const ParamSpec& spec, float value) noexcept
{
    if (! std::isfinite (value) || value < spec.minimum || value > spec.maximum)
        return false;
    // A choice takes only whole indices: 2.0 passes, 2.5 fails.
    return ! spec.isChoice() || value == std::floor (value);
}

std::string shortestText (float value)
{
    char text[64];
    // Plain decimals first ("18000", "0.001"); only values that need more than twelve
    // decimals fall back to nine significant digits, which always read back exactly.
    for (int decimals = 0; decimals <= 12; ++decimals)
    {
        std::snprintf (text, sizeof (text), "%.*f", decimals, (double) value);
        // Printing and reading back until the float matches: for 0.001f the tries are "0", "0.0"
        // and "0.00", and "0.001" is returned.
        if (std::strtof (text, nullptr) == value)
            return text;
    }
    std::snprintf (text, sizeof (text), "%.9g", (double) value);
    return text;
}

std::string rangeText (const ParamSpec& spec)
{
    return shortestText (spec.minimum) + ".." + shortestText (spec.maximum);
}

std::string_view unitOf (const ParamSpec& spec) noexcept
{
    static constexpr std::string_view units[] { "Hz", "s", "ms", "semitones", "octaves" };
    if (spec.isChoice())
        return {};
    const std::string_view name = spec.name;
    // The unit is the last word: "Release s" gives "s", while "Sustain" has no space and gives
    // none.
    const auto space = name.rfind (' ');
    if (space == std::string_view::npos)
        return {};
    const auto last = name.substr (space + 1);
    for (const auto unit : units)
        if (last == unit)
            return unit;
    return {};
}
} // namespace kv

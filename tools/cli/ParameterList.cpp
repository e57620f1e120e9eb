// kelvane-cli params: every parameter of the table (id, display name, range, default,
// unit and choices) so `--set ID=VALUE` can be used without the source. JSON by
// default, one array of objects in value-index order; --table prints aligned columns.
// Numbers are printed with the digits the parameter's float has ("0.001", "18000").

#include "Cli.h"
#include "shell/ParameterValues.h"

#include <algorithm>
#include <iostream>

namespace cli
{
namespace
{
// Splits the spec's choices text at each '|' into names, in order, and gives an empty list for a
// parameter that is not a choice. "a|b" yields {"a","b"}; "a||b" keeps the empty middle name and
// yields {"a","","b"}.
std::vector<std::string> choicesOf (const kv::ParamSpec& spec)
{
    std::vector<std::string> names;
    if (! spec.isChoice())
        return names;
    const std::string_view all = spec.choices;
    for (size_t start = 0;;)
    {
        const auto bar = all.find ('|', start);
        // The last piece, after the final bar, is taken with length npos and so runs to the end of
        // the text.
        names.emplace_back (all.substr (start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            return names;
        start = bar + 1;
    }
}

// Puts each parameter object on its own line, with a comma after every object but the last, so the
// array stays valid JSON.
std::string json()
{
    std::string out = "[\n";
    for (int i = 0; i < kv::numParams; ++i)
    {
        const auto& spec = kv::specs[(size_t) i];
        out += "  {\"index\":" + std::to_string (i) + ",\"id\":" + jsonString (spec.id) + ",\"name\":" + jsonString (spec.name);
        out += ",\"minimum\":" + kv::shortestText (spec.minimum) + ",\"maximum\":" + kv::shortestText (spec.maximum);
        out += ",\"default\":" + kv::shortestText (spec.defaultValue);
        out += ",\"unit\":" + jsonString (juce::String (std::string (kv::unitOf (spec))));
        out += ",\"choices\":[";
        const auto choices = choicesOf (spec);
        for (size_t c = 0; c < choices.size(); ++c)
            out += (c > 0 ? "," : "") + jsonString (choices[c]);
        out += i + 1 < kv::numParams ? "]},\n" : "]}\n";
    }
    return out + "]\n";
}

// Collects every cell as text first, header row included, so column widths can be measured before
// anything is printed.
std::string table()
{
    struct Row
    {
        std::string index, id, name, range, defaultValue, unit, choices;
    };
    std::vector<Row> rows { { "#", "id", "name", "range", "default", "unit", "choices (index: name)" } };
    for (int i = 0; i < kv::numParams; ++i)
    {
        const auto& spec = kv::specs[(size_t) i];
        std::string choices;
        const auto names = choicesOf (spec);
        for (size_t c = 0; c < names.size(); ++c)
            choices += (c > 0 ? ", " : "") + std::to_string (c) + ": " + names[c];
        rows.push_back ({ std::to_string (i), spec.id, spec.name, kv::rangeText (spec), kv::shortestText (spec.defaultValue),
                          std::string (kv::unitOf (spec)), choices });
    }

    using Field = std::string Row::*;
    // Member pointers let the width pass and the print pass walk the seven columns in one fixed
    // order.
    const Field fields[] { &Row::index, &Row::id, &Row::name, &Row::range, &Row::defaultValue, &Row::unit, &Row::choices };
    std::vector<size_t> widths (std::size (fields), 0);
    for (const auto& row : rows)
        for (size_t f = 0; f < std::size (fields); ++f)
            widths[f] = std::max (widths[f], (row.*fields[f]).size());

    std::string out;
    for (const auto& row : rows)
    {
        std::string line;
        for (size_t f = 0; f < std::size (fields); ++f)
        {
            const auto& cell = row.*fields[f];
            // Every cell but the last is padded to its column's widest cell plus two spaces. With
            // width 3, the cell "12" gets 3 − 2 + 2 = 3 spaces.
            line += cell + (f + 1 < std::size (fields) ? std::string (widths[f] - cell.size() + 2, ' ') : "");
        }
        // Trailing spaces are cut. Rows whose last columns, such as unit or choices, are empty
        // would otherwise end in padding.
        out += line.substr (0, line.find_last_not_of (' ') + 1) + "\n";
    }
    return out;
}
} // namespace

int params (Args& args)
{
    // The flag is read before args.finish(), the same order every command here keeps.
    const bool asTable = args.flag ("--table");
    args.finish();
    std::cout << (asTable ? table() : json()) << std::flush;
    return ok;
}
} // namespace cli

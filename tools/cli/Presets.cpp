// kelvane-cli presets: the factory bank as JSON, one object per sound in bank order,
// with the 86 parameter values in value-index order. Every float is printed with nine
// significant digits, enough to read back the exact same bits. With --names, one line
// per sound: index, name and category, separated by tabs.

#include "Cli.h"
#include "sounds/FactoryBank.h"

#include <iostream>

namespace cli
{
std::optional<int> programFlag (Args& args, const char* name)
{
    const auto value = args.text (name);
    if (! value)
        return std::nullopt;
    const auto& bank = kv::presets();
    for (int i = 0; i < kv::numPresets; ++i)
        if (*value == std::to_string (i) || *value == bank[(size_t) i].name)
            return i;
    throw UsageError { std::string (name) + " must be a program number 0.." + std::to_string (kv::numPresets - 1) +
                       " or a factory sound's exact name (kelvane-cli presets --names), not '" + *value + "'" };
}

int presets (Args& args)
{
    const bool namesOnly = args.flag ("--names");
    args.finish();

    const auto& bank = kv::presets();
    std::string out;
    if (namesOnly)
    {
        for (int i = 0; i < kv::numPresets; ++i)
            out += std::to_string (i) + "\t" + bank[(size_t) i].name + "\t" + bank[(size_t) i].category + "\n";
        std::cout << out << std::flush;
        return ok;
    }

    out = "[\n";
    for (int i = 0; i < kv::numPresets; ++i)
    {
        const auto& entry = bank[(size_t) i];
        out += "  {\"index\":" + std::to_string (i);
        out += ",\"name\":" + jsonString (entry.name);
        out += ",\"category\":" + jsonString (entry.category);
        out += ",\"values\":[";
        const auto values = kv::toValues (entry.params);
        for (size_t v = 0; v < values.size(); ++v)
            out += (v == 0 ? "" : ",") + jsonFloat (values[v]);
        out += i + 1 < kv::numPresets ? "]},\n" : "]}\n";
    }
    out += "]\n";
    std::cout << out << std::flush;
    return ok;
}
} // namespace cli

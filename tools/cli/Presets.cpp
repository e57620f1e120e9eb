// kelvane-cli presets: the factory bank as JSON, one object per sound in bank order,
// with the 86 parameter values in value-index order. Every float is printed with nine
// significant digits, enough to read back the exact same bits.

#include "Cli.h"
#include "sounds/FactoryBank.h"

#include <iostream>

namespace cli
{
int presets (Args& args)
{
    args.finish();

    const auto& bank = kv::presets();
    std::string out = "[\n";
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

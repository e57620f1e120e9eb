#include "Cli.h"

#include <string>

namespace cli
{
namespace
{
const char* boolText (bool value) { return value ? "true" : "false"; }
} // namespace

std::string melodyJson (const kv::Melody& m)
{
    std::string out = "{";
    const std::pair<const char*, long long> settings[] {
        { "key", m.key },         { "octave", m.octave },     { "scale", m.scale },     { "harmony", m.harmony },
        { "progression", m.progression }, { "length", m.length }, { "style", m.style }, { "range", m.range },
        { "density", m.density }, { "accents", m.accents },   { "slides", m.slides },   { "gate", m.gate },
        { "swing", m.swing },     { "tempo", m.tempo },       { "seed", (long long) m.seed },
    };
    for (const auto& [name, value] : settings)
        out += "\"" + std::string (name) + "\":" + std::to_string (value) + ",";

    out += "\"steps\":[";
    for (size_t i = 0; i < m.steps.size(); ++i)
    {
        const auto& s = m.steps[i];
        out += std::string (i > 0 ? "," : "") + "{\"degree\":" + std::to_string (s.degree) + ",\"rest\":" + boolText (s.rest)
               + ",\"accent\":" + boolText (s.accent) + ",\"slide\":" + boolText (s.slide)
               + ",\"locked\":" + boolText (s.locked) + "}";
    }

    out += "],\"chords\":[";
    for (int i = 0; i < m.length && i < kv::Melody::maxSteps; ++i)
    {
        int count = 0;
        const auto notes = m.chord (i, count);
        out += i > 0 ? ",[" : "[";
        for (int n = 0; n < count; ++n)
            out += (n > 0 ? "," : "") + std::to_string (notes[(size_t) n]);
        out += "]";
    }
    return out + "]}";
}
} // namespace cli

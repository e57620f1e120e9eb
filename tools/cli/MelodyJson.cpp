/*
 * Serialises a phrase record as one JSON object. It writes each setting from the shared settings
 * table under its own name, then the seed, then the step list. Last come the chord notes the
 * record gives for each step position.
 */
#include "Cli.h"
#include "melody/MelodySettings.h"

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
    for (const auto& setting : kv::melodySettings)
        out += "\"" + std::string (setting.name) + "\":" + std::to_string (m.*setting.field) + ",";
    out += "\"seed\":" + std::to_string (m.seed) + ",";

    out += "\"steps\":[";
    for (size_t i = 0; i < m.steps.size(); ++i)
    {
        const auto& s = m.steps[i];
        out += std::string (i > 0 ? "," : "") + "{\"degree\":" + std::to_string (s.degree) + ",\"rest\":" + boolText (s.rest)
               + ",\"accent\":" + boolText (s.accent) + ",\"slide\":" + boolText (s.slide)
               + ",\"locked\":" + boolText (s.locked) + "}";
    }

    out += "],\"chords\":[";
    // Bounded by both length and maxSteps, so a length above the cap still yields at most maxSteps
    // chord arrays.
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

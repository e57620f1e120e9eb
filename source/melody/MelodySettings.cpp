/*
 * Fills the settings table and answers two questions against it: whether a value fits a setting,
 * and how to describe what fits. Each row reaches its field through a member pointer, so checking
 * a whole phrase is one walk over the rows.
 */
#include "melody/MelodySettings.h"

namespace kv
{
// Only `length` gives an `only` list; every other row has zeros there and is checked against
// minimum..maximum. For `length`, the 16..64 bounds are not used by `allows` or `allowedText`.
const std::array<MelodySetting, 14> melodySettings { {
    { "key", &Melody::key, 0, 11, {} },
    { "octave", &Melody::octave, 0, 2, {} },
    { "scale", &Melody::scale, 0, numMelodyScales - 1, {} },
    { "harmony", &Melody::harmony, 0, numMelodyHarmonies - 1, {} },
    { "progression", &Melody::progression, 0, numMelodyProgressions - 1, {} },
    { "length", &Melody::length, 16, 64, { 16, 32, 64 } },
    { "style", &Melody::style, 0, numMelodyStyles - 1, {} },
    { "range", &Melody::range, 1, 3, {} },
    { "density", &Melody::density, 10, 100, {} },
    { "accents", &Melody::accents, 0, 100, {} },
    { "slides", &Melody::slides, 0, 100, {} },
    { "gate", &Melody::gate, 10, 95, {} },
    { "swing", &Melody::swing, 0, 60, {} },
    { "tempo", &Melody::tempo, 40, 240, {} },
} };

std::string MelodySetting::allowedText() const
{
    if (only[0] == 0)
        return std::to_string (minimum) + ".." + std::to_string (maximum);
    return std::to_string (only[0]) + ", " + std::to_string (only[1]) + " or " + std::to_string (only[2]);
}

const MelodySetting* firstSettingOutOfRange (const Melody& melody) noexcept
{
    // Rows are tried in table order, so with key 12 and tempo 300 the key row is returned.
    for (const auto& setting : melodySettings)
        if (! setting.allows (melody.*setting.field))
            return &setting;
    return nullptr;
}
} // namespace kv

#pragma once
// The fourteen whole-number settings of a phrase with their allowed values, in the
// order the phrase's XML stores them. Validation, storage and the command line's
// flags all walk this table, so a setting's name and range are written once.

#include "melody/Melody.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv
{
struct MelodySetting
{
    const char* name;
    int32_t Melody::*field;
    int32_t minimum;
    int32_t maximum;
    std::array<int32_t, 3> only; // when only[0] != 0, the values allowed (`length`)

    bool allows (int32_t value) const noexcept
    {
        if (only[0] == 0)
            return value >= minimum && value <= maximum;
        for (const auto v : only)
            if (value == v)
                return true;
        return false;
    }

    // "0..11", or "16, 32 or 64".
    std::string allowedText() const;
};

inline constexpr uint32_t maxMelodySeed = 4294967295u; // seeds are 1..max: the generator's state is never 0

extern const std::array<MelodySetting, 14> melodySettings;

// The first setting of `melody` outside its allowed values, or null.
const MelodySetting* firstSettingOutOfRange (const Melody& melody) noexcept;
} // namespace kv

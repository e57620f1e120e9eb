#include "MelodyFlags.h"

#include "melody/MelodySettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cli
{
namespace
{
std::string flagOf (const kv::MelodySetting& setting, const char* tempoFlag)
{
    return std::strcmp (setting.name, "tempo") == 0 ? std::string (tempoFlag) : "--" + std::string (setting.name);
}

// Seeds are 1..4294967295 (the generator's state must never be 0). A 0 is kept so the
// record is refused like any setting out of range; a number a seed cannot hold at all
// is a usage error.
std::optional<uint32_t> seedFlag (Args& args, const char* name)
{
    const auto value = args.text (name);
    if (! value)
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long result = std::strtoull (value->c_str(), &end, 10);
    if (value->empty() || *end != '\0' || errno != 0 || value->front() == '-' || value->front() == '+' || result > kv::maxMelodySeed)
        throw UsageError { std::string (name) + " must be 1.." + std::to_string (kv::maxMelodySeed) + ", not '" + *value + "'" };
    return (uint32_t) result;
}
} // namespace

kv::Melody melodyFromFlags (Args& args, const char* tempoFlag)
{
    kv::Melody melody;
    for (const auto& setting : kv::melodySettings)
        if (const auto value = args.integer (flagOf (setting, tempoFlag).c_str()))
            melody.*setting.field = *value;
    if (const auto seed = seedFlag (args, "--seed"))
        melody.seed = *seed;
    const auto mutateSeed = seedFlag (args, "--then-mutate");

    // Settings out of range make no phrase (and the record is refused by its users);
    // the generator is only asked for phrases it can make.
    if (! melody.valid())
        return melody;
    melody.generate (false);
    if (mutateSeed == 0u)
        melody.seed = 0; // refused by its users, never handed to the generator
    else if (mutateSeed)
    {
        melody.seed = *mutateSeed;
        melody.generate (true);
    }
    return melody;
}

std::string melodyRefusal (const kv::Melody& melody, const char* tempoFlag)
{
    if (const auto* setting = kv::firstSettingOutOfRange (melody))
        return flagOf (*setting, tempoFlag) + " " + std::to_string (melody.*setting->field) + ": " + setting->name + " must be " +
               setting->allowedText();
    if (melody.seed == 0)
        return "a seed of 0: --seed and --then-mutate must be 1.." + std::to_string (kv::maxMelodySeed);
    if (! melody.valid())
        return "the melody settings do not make a valid phrase";
    return {};
}
} // namespace cli

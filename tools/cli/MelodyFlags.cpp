#include "MelodyFlags.h"

#include <cerrno>
#include <cstdlib>

namespace cli
{
namespace
{
struct IntFlag
{
    const char* name;
    int32_t kv::Melody::* field;
};

const IntFlag settings[] {
    { "--key", &kv::Melody::key },         { "--octave", &kv::Melody::octave },     { "--scale", &kv::Melody::scale },
    { "--harmony", &kv::Melody::harmony }, { "--progression", &kv::Melody::progression },
    { "--length", &kv::Melody::length },   { "--style", &kv::Melody::style },       { "--range", &kv::Melody::range },
    { "--density", &kv::Melody::density }, { "--accents", &kv::Melody::accents },   { "--slides", &kv::Melody::slides },
    { "--gate", &kv::Melody::gate },       { "--swing", &kv::Melody::swing },
};

// Seeds are unsigned 32-bit: 0 is kept (and refused later), anything else out of
// that range cannot be stored and is a usage error.
std::optional<uint32_t> seedFlag (Args& args, const char* name)
{
    const auto value = args.text (name);
    if (! value)
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long result = std::strtoull (value->c_str(), &end, 10);
    if (value->empty() || *end != '\0' || errno != 0 || value->front() == '-' || value->front() == '+' || result > UINT32_MAX)
        throw UsageError { std::string (name) + " needs a seed 0..4294967295, not '" + *value + "'" };
    return (uint32_t) result;
}
} // namespace

kv::Melody melodyFromFlags (Args& args, const char* tempoFlag)
{
    kv::Melody melody;
    for (const auto& flag : settings)
        if (const auto value = args.integer (flag.name))
            melody.*flag.field = *value;
    if (const auto tempo = args.integer (tempoFlag))
        melody.tempo = *tempo;
    if (const auto seed = seedFlag (args, "--seed"))
        melody.seed = *seed;
    const auto mutateSeed = seedFlag (args, "--then-mutate");

    // Settings out of range make no phrase (and the record is refused by its users);
    // the generator is only asked for phrases it can make.
    if (! melody.valid())
        return melody;
    melody.generate (false);
    if (mutateSeed)
    {
        melody.seed = *mutateSeed;
        melody.generate (true);
    }
    return melody;
}
} // namespace cli

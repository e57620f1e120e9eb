// kelvane-cli melody: generates a phrase from settings and a seed, optionally mutates
// it with a second seed, and prints it as JSON (or as the XML stored in the state).

#include "Cli.h"
#include "MelodyTree.h"

#include <charconv>
#include <iostream>

namespace cli
{
namespace
{
struct IntSetting
{
    const char* flag;
    int32_t kv::Melody::*field;
};

const IntSetting intSettings[] {
    { "--key", &kv::Melody::key },         { "--octave", &kv::Melody::octave },   { "--scale", &kv::Melody::scale },
    { "--harmony", &kv::Melody::harmony }, { "--progression", &kv::Melody::progression },
    { "--length", &kv::Melody::length },   { "--style", &kv::Melody::style },     { "--range", &kv::Melody::range },
    { "--density", &kv::Melody::density }, { "--accents", &kv::Melody::accents }, { "--slides", &kv::Melody::slides },
    { "--gate", &kv::Melody::gate },       { "--swing", &kv::Melody::swing },     { "--tempo", &kv::Melody::tempo },
};

// A seed is a whole number; one outside 1..4294967295 makes the record invalid, which
// is reported like any other out-of-range setting.
std::optional<int64_t> seedArgument (Args& args, const char* flag)
{
    const auto text = args.text (flag);
    if (! text)
        return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars (text->data(), text->data() + text->size(), value);
    if (text->empty() || error != std::errc() || end != text->data() + text->size())
        throw UsageError { std::string (flag) + " needs a whole number, not '" + *text + "'" };
    return value;
}

bool fitsSeed (int64_t value) { return value >= 1 && value <= 4294967295LL; }
} // namespace

int melody (Args& args)
{
    kv::Melody m;
    for (const auto& s : intSettings)
        if (const auto value = args.integer (s.flag))
            m.*s.field = *value;
    const auto seed = seedArgument (args, "--seed");
    const auto mutateSeed = seedArgument (args, "--then-mutate");
    const bool xml = args.flag ("--xml");
    args.finish();

    if ((seed && ! fitsSeed (*seed)) || (mutateSeed && ! fitsSeed (*mutateSeed)))
        return fail ("melody: seed must be 1..4294967295");
    if (seed)
        m.seed = (uint32_t) *seed;
    if (! m.valid())
        return fail ("melody: settings out of range");

    m.generate (false);
    if (mutateSeed)
    {
        m.seed = (uint32_t) *mutateSeed;
        m.generate (true);
    }

    if (xml)
        std::cout << kv::melodyXml (m);
    else
        std::cout << melodyJson (m) << "\n";
    return ok;
}
} // namespace cli

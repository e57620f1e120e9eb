// kelvane-cli melody: generates a phrase from settings and a seed, optionally mutates
// it with a second seed, and prints it as JSON (or as the XML stored in the state).

#include "Cli.h"
#include "MelodyFlags.h"
#include "melody/io/MelodyTree.h"

#include <iostream>

namespace cli
{
int melody (Args& args)
{
    const bool xml = args.flag ("--xml");
    const auto phrase = melodyFromFlags (args);
    args.finish();
    if (! phrase.valid())
        return fail (melodyRefusal (phrase));

    if (xml)
        std::cout << kv::melodyXml (phrase);
    else
        std::cout << melodyJson (phrase) << "\n";
    return ok;
}
} // namespace cli

// kelvane-cli patch-info and patch-save: a user's sound as a patch file, checked and
// printed, or made from a program, parameter values and a phrase.

#include "Cli.h"
#include "MelodyFlags.h"
#include "ParameterSets.h"
#include "PatchFiles.h"
#include "shell/StateReader.h"

#include <iostream>

namespace cli
{
namespace
{
juce::File onlyFile (Args& args, const char* command)
{
    const auto files = args.positional();
    args.finish();
    if (files.size() != 1)
        throw UsageError { std::string (command) + " needs exactly one FILE" };
    return fileArgument (checkedPath (files.front(), "FILE"));
}

// The values the processor holds, in value-index order and their own units.
std::string valuesJson (KelvaneProcessor& processor)
{
    std::string out = "[";
    for (int i = 0; i < kv::numParams; ++i)
        out += (i > 0 ? "," : "") + jsonFloat (processor.parameters.getRawParameterValue (kv::specs[(size_t) i].id)->load());
    return out + "]";
}
} // namespace

int patchInfo (Args& args)
{
    const auto file = onlyFile (args, "patch-info");

    juce::ScopedJuceInitialiser_GUI juce;
    KelvaneProcessor processor;
    if (! loadPatchOrReport (processor, file))
        return failed;
    std::cout << "{\"program\":" << processor.getCurrentProgram() << ",\"schemaVersion\":" << kv::stateSchemaVersion
              << ",\"values\":" << valuesJson (processor) << ",\"melody\":" << melodyJson (processor.getMelody()) << "}"
              << std::endl;
    return ok;
}

int patchSave (Args& args)
{
    const int program = programFlag (args).value_or (0);
    const auto sets = parameterSets (args);
    const auto melody = melodyFromFlags (args);
    const auto file = onlyFile (args, "patch-save");

    juce::ScopedJuceInitialiser_GUI juce;
    KelvaneProcessor processor;
    processor.setCurrentProgram (program);
    juce::String missing;
    if (! applyParameterSets (processor, sets, missing))
        return fail ("the plug-in has no parameter " + missing);
    if (! processor.setMelody (melody))
        return fail (melodyRefusal (melody));
    // The previous file, if any, is replaced only by a complete new one.
    if (! processor.savePatchFile (file))
        return fail ("cannot write " + file.getFullPathName());
    std::cout << "{\"file\":" << jsonString (file.getFullPathName()) << ",\"bytes\":" << file.getSize() << "}" << std::endl;
    return ok;
}
} // namespace cli

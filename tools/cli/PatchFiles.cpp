#include "PatchFiles.h"

#include "Cli.h"
#include "shell/StateReader.h"

namespace cli
{
juce::File fileArgument (const std::string& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); }

bool loadPatchOrReport (KelvaneProcessor& processor, const juce::File& file)
{
    auto why = kv::StateRefusal::none;
    if (processor.loadPatchFile (file, &why))
        return true;
    fail ("patch refused (" + juce::String (kv::refusalName (why)) + "): " + file.getFullPathName());
    return false;
}
} // namespace cli

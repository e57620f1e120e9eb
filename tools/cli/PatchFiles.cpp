/*
 * Resolves command-line patch paths against the working folder. It also wraps patch loading so
 * that a refusal is reported once, with the reader's reason, before false is returned.
 */
#include "PatchFiles.h"

#include "Cli.h"
#include "shell/StateReader.h"

namespace cli
{
juce::File fileArgument (const std::string& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); }

bool loadPatchOrReport (KelvaneProcessor& processor, const juce::File& file)
{
    kv::Refusal why;
    if (processor.loadPatchFile (file, &why))
        return true;
    fail (file.getFullPathName() + ": patch refused: " + why.describe());
    return false;
}
} // namespace cli

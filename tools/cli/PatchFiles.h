#pragma once
// Patch files from the command line: paths as given (relative to the working folder),
// and loading with the reader's reason on refusal.

#include "shell/PluginProcessor.h"

#include <string>

namespace cli
{
juce::File fileArgument (const std::string& path);

// Loads the patch into `processor`. A refused patch prints one line naming the rule it
// broke and returns false; the processor is then unchanged.
bool loadPatchOrReport (KelvaneProcessor& processor, const juce::File& file);
} // namespace cli

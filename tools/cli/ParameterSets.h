#pragma once
// Parameter values from `--set ID=VALUE` flags, shared by the commands that set up a
// sound. A value is given in the parameter's own units (a choice as its index) and is
// handed to the processor the way a host automates it: through the normalised range.

#include "Cli.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace cli
{
struct ParameterSet
{
    juce::String id;
    float value;
};

// Every --set flag, checked against the parameter table; bad ones are usage errors.
std::vector<ParameterSet> parameterSets (Args& args);

// Sets each value on `processor` (linked or hosted); false names in `missing` the
// first id the processor does not publish.
bool applyParameterSets (juce::AudioProcessor& processor, const std::vector<ParameterSet>& sets, juce::String& missing);
} // namespace cli

#pragma once
// Start-up and memory: instantiate + prepare of the linked processor and scan +
// instantiate + prepare of the VST3 bundle, each cold in a fresh process, and the heap
// one more instance takes once the process-wide tables exist.

#include <juce_core/juce_core.h>

namespace suite
{
// Child mode: prints "startup" and wall and CPU (ms) for the linked processor, then the
// VST3's scan, instantiate and prepare (-1 when the bundle did not load), for a fresh
// process.
int printColdStartup (const juce::String& vst3Bundle);

// Starts `runs` child processes of this program and prints the medians, then the
// warm figures and the memory per instance measured in this process.
void runStartup (int runs, const juce::String& vst3Bundle);
} // namespace suite

// libFuzzer target for the plug-in state reader. Properties checked on every input:
// - a refused state changes nothing (parameters, program, phrase, melody playback);
// - an accepted state round-trips: what the processor then writes is accepted again
//   and written back identically, with identical parameter values.
// Crashes, leaks and sanitizer reports are libFuzzer's to catch.

#include "shell/PluginProcessor.h"
#include "shell/StateReader.h"

#include <cstdlib>

namespace
{
juce::MemoryBlock stateOf (KelvaneProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

std::array<float, kv::numParams> rawValues (KelvaneProcessor& p)
{
    std::array<float, kv::numParams> values {};
    for (int i = 0; i < kv::numParams; ++i)
        values[(size_t) i] = p.parameters.getRawParameterValue (kv::specs[(size_t) i].id)->load();
    return values;
}

void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "state property broken: %s\n", what);
        std::abort();
    }
}

// Built once and never destroyed: JUCE's shutdown order does not survive static
// destruction at process exit, and libFuzzer leaves through exit().
KelvaneProcessor& processor()
{
    static auto* juceRunning = new juce::ScopedJuceInitialiser_GUI();
    static auto* p = new KelvaneProcessor();
    juce::ignoreUnused (juceRunning);
    return *p;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) kv::maxPatchFileBytes)
        return 0;
    auto& p = processor();
    const auto valuesBefore = rawValues (p);
    const int programBefore = p.getCurrentProgram(), versionBefore = p.melodyVersion.load();
    p.melodyPlaying = true;

    if (! p.restorePatch (data, (int) size))
    {
        check (rawValues (p) == valuesBefore && p.getCurrentProgram() == programBefore
                   && p.melodyVersion.load() == versionBefore && p.melodyPlaying.load(),
               "a refused state changed the processor");
        return 0;
    }
    check (! p.melodyPlaying.load(), "an accepted state left melody playback on");

    const auto first = stateOf (p);
    const auto firstValues = rawValues (p);
    check (p.restorePatch (first.getData(), (int) first.getSize()), "the written state was refused");
    check (stateOf (p) == first, "the written state did not write back identically");
    check (rawValues (p) == firstValues, "parameter values moved on a second round trip");
    return 0;
}

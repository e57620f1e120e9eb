// kelvane_bench_suite: how fast Kelvane renders, as a host drives it (processBlock,
// 512-sample blocks at 48 kHz), how fast it starts, and how it compares with other
// synthesizers in the same process. Run it through scripts/bench.sh.
//
//   kelvane_bench_suite [--reps N] [--peer-reps N] [--vst3 BUNDLE] [--scene 1..5]
//                       [--no-peers] [--no-startup] [--no-scenes]

#include "KelvaneScenes.h"
#include "Peers.h"
#include "Startup.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce; // plug-in hosting and the parameter tree need the message manager
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    auto valueAfter = [&args] (const char* flag, const juce::String& fallback) {
        const int at = args.indexOf (flag);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const juce::String vst3 = valueAfter ("--vst3", {});
    if (args.contains ("--startup-child"))
        return suite::printColdStartup (vst3);

    const int reps = juce::jmax (1, valueAfter ("--reps", "5").getIntValue());
    const int peerReps = juce::jmax (1, valueAfter ("--peer-reps", "7").getIntValue());
    for (const auto& a : args)
        if (a.startsWith ("--") &&
            ! juce::StringArray { "--reps", "--peer-reps", "--vst3", "--scene", "--no-peers", "--no-startup", "--no-scenes" }.contains (a))
        {
            std::fprintf (stderr, "unknown option %s\n", a.toRawUTF8());
            return 2;
        }

    if (! args.contains ("--no-startup"))
        suite::runStartup (reps, vst3);
    if (! args.contains ("--no-scenes"))
    {
        std::printf ("\n");
        suite::runScenes (reps, juce::jlimit (0, 5, valueAfter ("--scene", "0").getIntValue()));
    }
    if (! args.contains ("--no-peers"))
        suite::runPeers (peerReps);
    return 0;
}

#include "Startup.h"

#include "KelvaneScenes.h"
#include "OfflineHost.h"

#include <malloc.h>

#include <cstdio>

namespace suite
{
namespace
{
double heapInUse()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

double millisecondsOf (const std::function<void()>& work)
{
    const double start = wallSeconds();
    work();
    return (wallSeconds() - start) * 1000.0;
}
} // namespace

int printColdStartup (const juce::String& vst3Bundle)
{
    std::unique_ptr<KelvaneProcessor> linked;
    const double linkedMs = millisecondsOf ([&] { linked = preparedKelvane(); });

    double vst3Ms = -1.0;
    if (vst3Bundle.isNotEmpty())
    {
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        vst3Ms = millisecondsOf ([&] {
            plugin = host::loadVst3 (vst3Bundle, sampleRate, blockSize, error);
            if (plugin != nullptr)
            {
                plugin->setPlayConfigDetails (0, 2, sampleRate, blockSize);
                plugin->prepareToPlay (sampleRate, blockSize);
            }
        });
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            vst3Ms = -1.0;
        }
    }
    std::printf ("startup %.3f %.3f\n", linkedMs, vst3Ms);
    return 0;
}

void runStartup (int runs, const juce::String& vst3Bundle)
{
    std::vector<double> linked, vst3;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    for (int i = 0; i < runs; ++i)
    {
        juce::ChildProcess child;
        juce::StringArray args { self, "--startup-child" };
        if (vst3Bundle.isNotEmpty())
            args.addArray ({ "--vst3", vst3Bundle });
        if (! child.start (args, juce::ChildProcess::wantStdOut))
            break;
        const auto words =
            juce::StringArray::fromTokens (child.readAllProcessOutput().fromFirstOccurrenceOf ("startup ", false, false), " \n", "");
        if (words.size() >= 2)
        {
            linked.push_back (words[0].getDoubleValue());
            if (words[1].getDoubleValue() >= 0.0)
                vst3.push_back (words[1].getDoubleValue());
        }
    }

    // Warm: the process-wide tables exist; what one more instance costs.
    std::vector<double> warm, rateChange;
    for (int i = 0; i < runs; ++i)
    {
        std::unique_ptr<KelvaneProcessor> p;
        warm.push_back (millisecondsOf ([&] { p = preparedKelvane(); }));
        rateChange.push_back (millisecondsOf ([&] { p->prepareToPlay (96000.0, blockSize); }));
    }
    const double before = heapInUse();
    auto kept = preparedKelvane();
    const double perInstance = heapInUse() - before;

    std::printf ("start-up (wall clock, median of %d fresh processes):\n", runs);
    std::printf ("  linked processor, instantiate + prepare (first in process)  %8.2f ms\n", median (linked));
    if (! vst3.empty())
        std::printf ("  VST3 bundle, scan + instantiate + prepare (first in process) %8.2f ms\n", median (vst3));
    std::printf ("  linked processor, instantiate + prepare (another instance)   %8.2f ms\n", median (warm));
    std::printf ("  prepareToPlay at a new sample rate (96 kHz)                  %8.2f ms\n", median (rateChange));
    std::printf ("memory: heap per instance at 48 kHz beyond the shared tables   %8.2f MB (object itself %zu bytes)\n",
                 perInstance / (1024.0 * 1024.0), sizeof (KelvaneProcessor));
}
} // namespace suite

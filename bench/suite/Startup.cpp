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

// Wall clock (what a user waits) and this thread's CPU time (what a busy machine does
// not inflate), in milliseconds.
struct Timing
{
    double wall = -1.0;
    double cpu = -1.0;
};

Timing timingOf (const std::function<void()>& work)
{
    const double wall = wallSeconds(), cpu = threadSeconds();
    work();
    return { (wallSeconds() - wall) * 1000.0, (threadSeconds() - cpu) * 1000.0 };
}

struct Timings
{
    std::vector<double> wall, cpu;

    void add (const Timing& t)
    {
        wall.push_back (t.wall);
        cpu.push_back (t.cpu);
    }

    void print (const char* what) const { std::printf ("  %-62s %8.2f ms %8.2f ms\n", what, median (wall), median (cpu)); }
};
} // namespace

int printColdStartup (const juce::String& vst3Bundle)
{
    std::unique_ptr<KelvaneProcessor> linked;
    const auto linkedTime = timingOf ([&] { linked = preparedKelvane(); });

    Timing vst3Time;
    if (vst3Bundle.isNotEmpty())
    {
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        vst3Time = timingOf ([&] {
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
            vst3Time = {};
        }
    }
    std::printf ("startup %.3f %.3f %.3f %.3f\n", linkedTime.wall, linkedTime.cpu, vst3Time.wall, vst3Time.cpu);
    return 0;
}

void runStartup (int runs, const juce::String& vst3Bundle)
{
    Timings linked, vst3;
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
        if (words.size() >= 4)
        {
            linked.add ({ words[0].getDoubleValue(), words[1].getDoubleValue() });
            if (words[2].getDoubleValue() >= 0.0)
                vst3.add ({ words[2].getDoubleValue(), words[3].getDoubleValue() });
        }
    }

    // Warm: the process-wide tables exist (the first instance built them); what one more
    // instance costs.
    auto first = preparedKelvane();
    Timings warm, rateChange;
    for (int i = 0; i < runs; ++i)
    {
        std::unique_ptr<KelvaneProcessor> p;
        warm.add (timingOf ([&] { p = preparedKelvane(); }));
        rateChange.add (timingOf ([&] { p->prepareToPlay (96000.0, blockSize); }));
    }
    const double before = heapInUse();
    auto kept = preparedKelvane();
    const double perInstance = heapInUse() - before;
    const double before96 = heapInUse();
    auto kept96 = std::make_unique<KelvaneProcessor>();
    kept96->setPlayConfigDetails (0, 2, 96000.0, blockSize);
    kept96->prepareToPlay (96000.0, blockSize);
    const double perInstance96 = heapInUse() - before96;

    std::printf ("start-up (median of %d; first in process = a fresh process each)     %8s    %8s\n", runs, "wall", "thread CPU");
    linked.print ("linked processor, instantiate + prepare (first in process)");
    if (! vst3.wall.empty())
        vst3.print ("VST3 bundle, scan + instantiate + prepare (first in process)");
    warm.print ("linked processor, instantiate + prepare (another instance)");
    rateChange.print ("prepareToPlay at a new sample rate (96 kHz)");
    std::printf ("memory: heap per instance at 48 kHz beyond the shared tables   %8.2f MB (object itself %zu bytes)\n",
                 perInstance / (1024.0 * 1024.0), sizeof (KelvaneProcessor));
    std::printf ("memory: heap per instance at 96 kHz beyond the shared tables   %8.2f MB\n", perInstance96 / (1024.0 * 1024.0));
}
} // namespace suite

/*
 * Measures start-up time and memory. runStartup relaunches this executable with --startup-child
 * once per run. Each child runs printColdStartup, which times the linked processor's creation and,
 * when a bundle is given, the VST3 scan, instantiate and prepare steps. It then prints one
 * "startup" line of twelve numbers, which the parent parses into Timings and reports as medians.
 * The parent then times further in-process instances and a change of sample rate. It estimates the
 * heap each instance takes from mallinfo2 readings before and after creating it.
 */
#include "Startup.h"

#include "KelvaneScenes.h"

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>

namespace suite
{
namespace
{
// Bytes the program holds from glibc's allocator: space in ordinary allocated chunks plus blocks
// obtained through mmap.
double heapInUse()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

// Page faults of the whole process (every thread): on a virtual machine each one can
// cost tens of microseconds, so they explain much of a start-up's time.
double pageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_minflt + (double) usage.ru_majflt;
}

// Wall clock (what a user waits), this thread's CPU time (what a busy machine does
// not inflate), in milliseconds, and the page faults taken meanwhile.
struct Timing
{
    // -1 means not measured; the child prints it unchanged and the parent's wall < 0 test drops
    // such VST3 runs.
    double wall = -1.0;
    double cpu = -1.0;
    double faults = -1.0;
};

// Samples all three counters before and after `work`; wall and CPU come back in milliseconds,
// faults as a plain count.
Timing timingOf (const std::function<void()>& work)
{
    const double wall = wallSeconds(), cpu = threadSeconds(), faults = pageFaults();
    work();
    return { (wallSeconds() - wall) * 1000.0, (threadSeconds() - cpu) * 1000.0, pageFaults() - faults };
}

struct Timings
{
    // One entry per run in each column; print reports each column's median.
    std::vector<double> wall, cpu, faults;

    void add (const Timing& t)
    {
        wall.push_back (t.wall);
        cpu.push_back (t.cpu);
        faults.push_back (t.faults);
    }

    void print (const char* what) const
    {
        std::printf ("  %-62s %8.2f ms %8.2f ms %8.0f\n", what, median (wall), median (cpu), median (faults));
    }
};
} // namespace

int printColdStartup (const juce::String& vst3Bundle)
{
    std::unique_ptr<KelvaneProcessor> linked;
    // In a fresh child this is the first instance, so it includes building the process-wide
    // tables.
    const auto linkedTime = timingOf ([&] { linked = preparedKelvane(); });

    // The VST3 steps one by one, as a host takes them: reading the bundle's description
    // (JUCE makes and drops one instance for it), creating the instance, preparing it.
    Timing scan, instantiate, prepare;
    // Without a bundle the three VST3 timings keep their -1 defaults.
    if (vst3Bundle.isNotEmpty())
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        // A relative bundle path is resolved against the current working directory.
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (vst3Bundle).getFullPathName();
        scan = timingOf ([&] { format.findAllTypesForFile (found, path); });
        // Instantiation is timed only when the scan found a description; otherwise plugin stays
        // null and the else branch below reports the failure.
        if (! found.isEmpty())
            instantiate = timingOf ([&] { plugin = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error); });
        if (plugin != nullptr)
            prepare = timingOf ([&] {
                // Zero inputs and two outputs, the same layout as the 96 kHz instance the parent
                // builds.
                plugin->setPlayConfigDetails (0, 2, sampleRate, blockSize);
                plugin->prepareToPlay (sampleRate, blockSize);
            });
        else
        {
            std::fprintf (stderr, "could not load %s %s\n", path.toRawUTF8(), error.toRawUTF8());
            // All three steps go back to -1, including a scan that did succeed, so the parent
            // counts no VST3 figures from this child.
            scan = instantiate = prepare = {};
        }
    }
    std::printf ("startup");
    // Linked, scan, instantiate, prepare, three numbers each: twelve words, with each group
    // starting at index 0, 3, 6 or 9 as runStartup reads them.
    for (const auto& t : { linkedTime, scan, instantiate, prepare })
        std::printf (" %.3f %.3f %.0f", t.wall, t.cpu, t.faults);
    std::printf ("\n");
    return 0;
}

void runStartup (int runs, const juce::String& vst3Bundle)
{
    Timings linked, vst3, scan, instantiate, prepare;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    for (int i = 0; i < runs; ++i)
    {
        juce::ChildProcess child;
        juce::StringArray args { self, "--startup-child" };
        if (vst3Bundle.isNotEmpty())
            args.addArray ({ "--vst3", vst3Bundle });
        // A child that cannot be started ends the loop; the medians then cover only the runs made
        // so far.
        if (! child.start (args, juce::ChildProcess::wantStdOut))
            break;
        // The text after the first "startup " is split on spaces and newlines. A child that
        // printed fewer than twelve numbers, for instance because it crashed, is skipped.
        const auto words =
            juce::StringArray::fromTokens (child.readAllProcessOutput().fromFirstOccurrenceOf ("startup ", false, false), " \n", "");
        if (words.size() < 12)
            continue;
        auto timing = [&words] (int at) {
            return Timing { words[at].getDoubleValue(), words[at + 1].getDoubleValue(), words[at + 2].getDoubleValue() };
        };
        linked.add (timing (0));
        const Timing steps[] { timing (3), timing (6), timing (9) };
        // A scan wall time below zero means this child loaded no bundle, so none of its VST3
        // figures are recorded. Otherwise the VST3 total is the sum of the three steps, e.g. 40 +
        // 25 + 3 ms gives 68 ms.
        if (steps[0].wall >= 0.0)
        {
            scan.add (steps[0]);
            instantiate.add (steps[1]);
            prepare.add (steps[2]);
            Timing whole { 0.0, 0.0, 0.0 };
            for (const auto& step : steps)
                whole = { whole.wall + step.wall, whole.cpu + step.cpu, whole.faults + step.faults };
            vst3.add (whole);
        }
    }

    // Warm: the process-wide tables exist (the first instance built them); what one more
    // instance costs.
    auto first = preparedKelvane();
    // `first` stays alive for the rest of the function, so every timing and heap reading below
    // runs with the shared tables already built.
    Timings warm, rateChange;
    for (int i = 0; i < runs; ++i)
    {
        std::unique_ptr<KelvaneProcessor> p;
        // `p` belongs to this iteration and is destroyed at its end; the rate-change timing
        // applies to the instance just made.
        warm.add (timingOf ([&] { p = preparedKelvane(); }));
        rateChange.add (timingOf ([&] { p->prepareToPlay (96000.0, blockSize); }));
    }
    // The heap difference across one creation counts only what the new instance allocates, because
    // the shared tables already exist.
    const double before = heapInUse();
    auto kept = preparedKelvane();
    const double perInstance = heapInUse() - before;
    const double before96 = heapInUse();
    // Built and prepared by hand at 96 kHz, with the same two-output layout, instead of through
    // preparedKelvane.
    auto kept96 = std::make_unique<KelvaneProcessor>();
    kept96->setPlayConfigDetails (0, 2, 96000.0, blockSize);
    kept96->prepareToPlay (96000.0, blockSize);
    const double perInstance96 = heapInUse() - before96;

    std::printf ("start-up (median of %d; first in process = a fresh process each)     %8s    %8s %8s\n", runs, "wall", "thread CPU",
                 "page faults");
    linked.print ("linked processor, instantiate + prepare (first in process)");
    // VST3 rows are printed only when at least one child reported a loaded bundle.
    if (! vst3.wall.empty())
    {
        vst3.print ("VST3 bundle, scan + instantiate + prepare (first in process)");
        scan.print ("  of which: scan (module load, describe)");
        instantiate.print ("  of which: instantiate (component, controller, parameters)");
        prepare.print ("  of which: prepare");
    }
    warm.print ("linked processor, instantiate + prepare (another instance)");
    rateChange.print ("prepareToPlay at a new sample rate (96 kHz)");
    // sizeof gives the processor object's own size, apart from anything it allocates on the heap.
    std::printf ("memory: heap per instance at 48 kHz beyond the shared tables   %8.2f MB (object itself %zu bytes)\n",
                 perInstance / (1024.0 * 1024.0), sizeof (KelvaneProcessor));
    std::printf ("memory: heap per instance at 96 kHz beyond the shared tables   %8.2f MB\n", perInstance96 / (1024.0 * 1024.0));
}
} // namespace suite

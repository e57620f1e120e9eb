/*
 * Measures what Kelvane costs to render beside LV2 synthesizers hosted in the same process.
 * runPeers lists the contenders: two Kelvane set-ups first, then each LV2 peer whose trial load
 * succeeds. Each contender has a factory that builds a fresh prepared processor for every run.
 * Each repetition plays the same overlapping clip once through every contender in turn with a
 * BlockDriver, collecting thread CPU time, the worst block's share of real time and voice counts.
 * Afterwards it prints medians, real-time factors and peaks, then the CPU ratio of each Kelvane
 * contender over each peer. The ratio loop relies on the Kelvane entries sitting before the first
 * `kelvaneCount` index.
 */
#include "Peers.h"

#include "KelvaneScenes.h"

#include <cstdio>
#include <functional>
#include <string>

namespace suite
{
namespace
{
struct Contender
{
    std::string name;
    std::function<std::unique_ptr<juce::AudioProcessor>()> make;
    std::function<int (const juce::AudioProcessor&)> voices; // null when the peer does not tell
    // One entry per repetition; the table reports the median of each.
    std::vector<double> cpu, worst, voiceSamples;
    // Loudest sample over all repetitions; a contender that stays at 0 is flagged as silent in the
    // table.
    float peak = 0.0f;
};

struct Peer
{
    const char* name;
    const char* uri;
};

// synthv1 with the patch it starts with, and Ardour's "ACE Reasonable Synth".
constexpr Peer peers[] {
    { "synthv1 (default patch)", "http://synthv1.sourceforge.net/lv2" },
    { "ACE Reasonable Synth", "https://community.ardour.org/node/7596" },
};

// Takes the first description JUCE finds for the URI. It returns null with `error` set when
// nothing matches, or when creation fails and createInstanceFromDescription reports why.
std::unique_ptr<juce::AudioProcessor> loadLv2 (juce::LV2PluginFormat& format, const char* uri, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);
    if (found.isEmpty())
    {
        error = juce::String ("not installed (run scripts/bench-setup.sh): ") + uri;
        return nullptr;
    }
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        return nullptr;
    // Buses are enabled and the play layout is set from the instance's own channel counts before
    // preparing, so the processor is ready for the driver's first processBlock.
    instance->enableAllBuses();
    instance->setPlayConfigDetails (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels(), sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

std::unique_ptr<juce::AudioProcessor> kelvaneWith (bool worstCase)
{
    auto p = preparedKelvane();
    if (worstCase)
        setWorstCaseSound (*p);
    return p;
}

int kelvaneVoices (const juce::AudioProcessor& p)
{
    // The static_cast holds only for Kelvane processors, so only the Kelvane contenders are given
    // this function.
    return soundingVoices (static_cast<const KelvaneProcessor&> (p));
}
} // namespace

void runPeers (int repetitions)
{
    juce::LV2PluginFormat format;
    std::vector<Contender> contenders;
    contenders.push_back ({ "Kelvane program 0", [] { return kelvaneWith (false); }, kelvaneVoices, {}, {}, {}, 0.0f });
    contenders.push_back ({ "Kelvane worst case", [] { return kelvaneWith (true); }, kelvaneVoices, {}, {}, {}, 0.0f });
    const size_t kelvaneCount = contenders.size();
    for (const auto& peer : peers)
    {
        juce::String error;
        // Trial load: a peer that does not load is reported and left out of the run; the trial
        // instance is dropped at once.
        if (loadLv2 (format, peer.uri, error) == nullptr)
        {
            std::printf ("peer %s: %s\n", peer.name, error.toRawUTF8());
            continue;
        }
        // The lambda captures the string literal's pointer rather than the loop variable. It
        // captures `format` by reference, which is declared before `contenders` and so outlives
        // every factory.
        const auto* uri = peer.uri;
        contenders.push_back ({ peer.name,
                                [&format, uri] {
                                    juce::String ignored;
                                    return loadLv2 (format, uri, ignored);
                                },
                                nullptr,
                                {},
                                {},
                                {},
                                0.0f });
    }

    const auto clip = overlappingClip();
    for (int rep = 0; rep < repetitions; ++rep)
        for (auto& c : contenders) // interleaved: every contender once per repetition
        {
            // A new instance for every run, so no voices or state carry over from an earlier run.
            auto processor = c.make();
            BlockDriver driver (*processor);
            // Peers have no voice counter and report 0, so their voice figures stay at zero.
            driver.playClip (clip, clipSeconds, [&] { return c.voices ? c.voices (*processor) : 0; });
            c.cpu.push_back (driver.figures.cpuSeconds);
            c.worst.push_back (driver.figures.worstBlock);
            c.voiceSamples.push_back (driver.figures.voiceSamples);
            c.peak = std::max (c.peak, driver.peak);
        }

    std::printf ("\nsame 10 s clip, 16 overlapping notes (thread CPU, median of %d interleaved repetitions)\n", repetitions);
    std::printf ("%-28s %12s %12s %14s %12s\n", "contender", "CPU ms", "real time", "worst block", "peak");
    for (const auto& c : contenders)
    {
        const double cpu = median (c.cpu);
        // Real time is clip length over CPU: a 10 s clip rendered in 0.05 s of CPU prints 200.0x.
        // The worst block prints as a percentage of one block's duration.
        std::printf ("%-28s %12.2f %11.1fx %13.1f%% %12.3f%s\n", c.name.c_str(), cpu * 1000.0, clipSeconds / cpu, 100.0 * median (c.worst),
                     (double) c.peak, c.peak > 0.0f ? "" : "  (silent: check the set-up)");
    }
    // Below 1 means the Kelvane contender used less CPU than that peer, e.g. 0.02 s / 0.04 s
    // prints 0.50.
    for (size_t k = 0; k < kelvaneCount; ++k)
        for (size_t p = kelvaneCount; p < contenders.size(); ++p)
            std::printf ("ratio %-20s / %-26s %6.2f\n", contenders[k].name.c_str(), contenders[p].name.c_str(),
                         median (contenders[k].cpu) / median (contenders[p].cpu));
}
} // namespace suite

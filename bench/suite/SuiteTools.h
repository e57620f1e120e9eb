#pragma once
// Shared pieces of the performance suite: the thread CPU clock, medians, the clip
// every contender plays, and a driver that feeds a processor 512-sample blocks the
// way a host does while timing each block.

#include "OverlappingClip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace suite
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;
inline constexpr double blockSeconds = blockSize / sampleRate;

// CPU time of the calling thread: other engineers' builds on the machine do not count.
inline double threadSeconds() noexcept
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

inline double wallSeconds() noexcept
{
    timespec ts {};
    clock_gettime (CLOCK_MONOTONIC, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

// A note that starts and ends at whole samples.
using kv::scenes::ClipNote;

// The comparison clip (OverlappingClip.h) as a list.
std::vector<ClipNote> overlappingClip();
using kv::scenes::clipSeconds;

// Figures of one run of a scene.
struct RunFigures
{
    double cpuSeconds = 0.0;
    double audioSeconds = 0.0;
    double worstBlock = 0.0;   // the slowest block's CPU time over the block's duration
    double voiceSamples = 0.0; // sounding voices x samples (counted at each block's end)

    double realTimeFactor() const { return cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0; }
    double nsPerVoiceSample() const { return voiceSamples > 0.0 ? cpuSeconds * 1.0e9 / voiceSamples : 0.0; }
};

// Feeds blocks to a prepared processor, timing each processBlock on the thread clock.
class BlockDriver
{
public:
    explicit BlockDriver (juce::AudioProcessor& processorToDrive);

    // One block with these events (offsets inside the block).
    void block (const juce::MidiBuffer& events);
    // Counts `voices` sounding for the whole of the last block.
    void countVoices (int voices) noexcept { figures.voiceSamples += (double) voices * blockSize; }
    // Plays a clip of notes on MIDI channel 1 for `seconds`; `voices` is asked after
    // every block.
    template <typename VoiceCount> void playClip (const std::vector<ClipNote>& clip, double seconds, VoiceCount voices)
    {
        const auto total = (int64_t) (seconds * sampleRate);
        for (int64_t start = 0; start < total; start += blockSize)
        {
            juce::MidiBuffer midi;
            for (const auto& n : clip)
            {
                if (n.start >= start && n.start < start + blockSize)
                    midi.addEvent (juce::MidiMessage::noteOn (1, n.note, n.velocity), (int) (n.start - start));
                if (n.end >= start && n.end < start + blockSize)
                    midi.addEvent (juce::MidiMessage::noteOff (1, n.note), (int) (n.end - start));
            }
            block (midi);
            countVoices (voices());
        }
    }

    RunFigures figures;
    float peak = 0.0f; // loudest output sample, to tell a silent contender

private:
    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
};
} // namespace suite

#include "SuiteTools.h"

namespace suite
{
std::vector<ClipNote> overlappingClip()
{
    static constexpr int notes[16] { 48, 55, 60, 64, 67, 52, 59, 62, 65, 72, 57, 50, 69, 63, 58, 53 };
    std::vector<ClipNote> clip;
    for (int i = 0; i < 16; ++i)
    {
        const auto start = (int64_t) (i * 0.5 * sampleRate);
        const auto end = std::min ((int64_t) ((i * 0.5 + 3.0) * sampleRate), (int64_t) ((clipSeconds - 0.5) * sampleRate));
        clip.push_back ({ start, end, notes[i], 0.8f });
    }
    return clip;
}

BlockDriver::BlockDriver (juce::AudioProcessor& processorToDrive)
    : processor (processorToDrive)
    , buffer (std::max ({ 2, processorToDrive.getTotalNumInputChannels(), processorToDrive.getTotalNumOutputChannels() }), blockSize)
{}

void BlockDriver::block (const juce::MidiBuffer& events)
{
    juce::MidiBuffer midi (events); // the processor may consume or rewrite its MIDI
    buffer.clear();
    const double before = threadSeconds();
    processor.processBlock (buffer, midi);
    const double spent = threadSeconds() - before;
    figures.cpuSeconds += spent;
    figures.audioSeconds += blockSeconds;
    figures.worstBlock = std::max (figures.worstBlock, spent / blockSeconds);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max (peak, buffer.getMagnitude (c, 0, blockSize));
}
} // namespace suite

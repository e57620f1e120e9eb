/*
 * Builds the shared comparison clip as a vector and implements BlockDriver's construction and
 * single-block step. playClip in the header calls block for each block and accumulates its
 * figures.
 */
#include "SuiteTools.h"

namespace suite
{
std::vector<ClipNote> overlappingClip()
{
    std::vector<ClipNote> clip;
    for (int i = 0; i < kv::scenes::clipNoteCount; ++i)
        clip.push_back (kv::scenes::clipNote (i));
    return clip;
}

BlockDriver::BlockDriver (juce::AudioProcessor& processorToDrive)
    : processor (processorToDrive)
    , buffer (std::max ({ 2, processorToDrive.getTotalNumInputChannels(), processorToDrive.getTotalNumOutputChannels() }), blockSize)
{}

void BlockDriver::block (const juce::MidiBuffer& events)
{
    juce::MidiBuffer midi (events); // the processor may consume or rewrite its MIDI
    // Cleared every block, so each processBlock gets silent input rather than the previous block's
    // output.
    buffer.clear();
    const double before = threadSeconds();
    processor.processBlock (buffer, midi);
    const double spent = threadSeconds() - before;
    figures.cpuSeconds += spent;
    figures.audioSeconds += blockSeconds;
    // Worst block as a share of real time: a block is 512 / 48000 ≈ 10.67 ms, so 5.33 ms of CPU
    // gives 0.5.
    figures.worstBlock = std::max (figures.worstBlock, spent / blockSeconds);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max (peak, buffer.getMagnitude (c, 0, blockSize));
}
} // namespace suite

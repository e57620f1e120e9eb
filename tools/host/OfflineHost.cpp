/*
 * Hosts an AudioProcessor offline. render prepares it for stereo output and walks the total length
 * block by block: it moves the play head to each block's start, hands the processor the events
 * that fall in that block, then copies the first two channels out. Events must already be in
 * sample order, as sortedEvents gives them, because render reads them with one forward cursor.
 * loadVst3 and findParameter let the same render drive a VST3 bundle and set its parameters by
 * string id.
 */
#include "OfflineHost.h"

#include <algorithm>

namespace host
{
OfflinePlayHead::OfflinePlayHead (double tempoBpm, double rate, bool isPlaying)
    : tempo (tempoBpm), sampleRate (rate), playing (isPlaying)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OfflinePlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (tempo);
    // Quarter notes elapsed: for example 48000 samples at 120 BPM and 48000 Hz give 48000 * 120 /
    // (60 * 48000) = 2.
    info.setPpqPosition ((double) position * tempo / (60.0 * sampleRate));
    info.setTimeInSamples (position);
    info.setTimeInSeconds ((double) position / sampleRate);
    info.setIsPlaying (playing);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
    return info;
}

std::vector<TimedEvent> sortedEvents (std::vector<TimedEvent> events)
{
    // A stable sort keeps events at the same sample in their given order, so a note-off listed
    // before a note-on at that sample stays first.
    std::stable_sort (events.begin(), events.end(), [] (const TimedEvent& a, const TimedEvent& b) { return a.sample < b.sample; });
    return events;
}

juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const std::vector<TimedEvent>& events, const RenderSettings& settings)
{
    const int blockSize = std::max (1, settings.blockSize);
    processor.setPlayConfigDetails (0, 2, settings.sampleRate, blockSize);
    processor.setNonRealtime (true);
    processor.prepareToPlay (settings.sampleRate, blockSize);

    OfflinePlayHead playHead (settings.tempo, settings.sampleRate, settings.playing);
    processor.setPlayHead (settings.withPlayHead ? &playHead : nullptr);

    // processBlock uses one buffer for input and output, so the block holds as many channels as
    // the processor's wider side, and never fewer than the two copied out.
    const int channels = std::max (2, std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> output (2, (int) settings.totalSamples);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    size_t next = 0;
    for (int64_t start = 0; start < settings.totalSamples; start += blockSize)
    {
        const int length = (int) std::min<int64_t> (blockSize, settings.totalSamples - start);
        playHead.setSamplePosition (start);
        midi.clear();
        // Events before the block's start are clamped to offset 0 below; events at or past
        // totalSamples are never delivered.
        while (next < events.size() && events[next].sample < start + length)
        {
            const auto offset = (int) std::max<int64_t> (0, events[next].sample - start);
            midi.addEvent (events[next].message, offset);
            ++next;
        }
        // The last block may be shorter; avoidReallocating keeps the allocation while the size
        // shrinks.
        block.setSize (channels, length, false, false, true);
        // The processor has no inputs, so the buffer is cleared to keep the previous block's
        // output from reaching it as input.
        block.clear();
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, (int) start, block, c, 0, length);
        if (settings.progress)
            settings.progress (start + length, settings.totalSamples);
    }

    processor.setPlayHead (nullptr);
    processor.releaseResources();
    return output;
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::String& bundlePath, double sampleRate, int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // A relative bundle path is resolved against the working directory, and the full path is what
    // error messages name.
    const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath).getFullPathName();
    format.findAllTypesForFile (found, path);
    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + path;
        return nullptr;
    }
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    // JUCE may already have written its own reason into error; a generic one is set only when it
    // left error empty.
    if (instance == nullptr && error.isEmpty())
        error = "could not create the plug-in from " + path;
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // JUCE's VST3 wrapper publishes a string id as its 31-bit hash.
    const auto hashed = juce::String ((int) ((juce::uint32) id.hashCode() & 0x7fffffffu));
    // JUCE parameters match on their string id directly; hosted parameters match on the hashed
    // form computed above.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            if (withId->paramID == id)
                return parameter;
        }
        else if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            if (hosted->getParameterID() == hashed)
                return parameter;
        }
    return nullptr;
}
} // namespace host

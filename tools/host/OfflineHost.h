#pragma once
// Drives an AudioProcessor offline the way a host does: prepareToPlay, then one
// processBlock per block with the block's MIDI events at their sample offsets and a
// play head that reports tempo, position (advancing from 0) and the playing flag.
// Used by kelvane-cli and by the host-level tests, for the linked processor and for a
// VST3 bundle loaded through JUCE's hosting classes alike.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace host
{
struct TimedEvent
{
    int64_t sample;
    juce::MidiMessage message;
};

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tempo = 145.0;
    bool playing = true;
    bool withPlayHead = true;
    int64_t totalSamples = 0;
    std::function<void (int64_t done, int64_t total)> progress; // after each block, when set
};

// The play head of an offline render: position from the samples rendered so far.
class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    OfflinePlayHead (double tempoBpm, double rate, bool isPlaying);
    void setSamplePosition (int64_t samples) noexcept { position = samples; }
    juce::Optional<PositionInfo> getPosition() const override;

private:
    double tempo, sampleRate;
    bool playing;
    int64_t position = 0;
};

// Events in time order; `sample` is where each one lands.
std::vector<TimedEvent> sortedEvents (std::vector<TimedEvent> events);

// Renders settings.totalSamples stereo samples. The processor is prepared here.
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const std::vector<TimedEvent>& events, const RenderSettings& settings);

// Loads a VST3 bundle through JUCE's hosting; null with `error` set on failure.
std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::String& bundlePath, double sampleRate, int blockSize, juce::String& error);

// Finds a parameter by its string id: directly for JUCE processors, through the
// VST3 parameter id JUCE derives from the string id for hosted plug-ins.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);
} // namespace host

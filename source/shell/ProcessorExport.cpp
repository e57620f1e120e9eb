// MIDI export from the processor (message thread): the phrase and the parameter
// values are copied first, so the file work never holds the melody lock.

#include "melody/MelodyPlayback.h"
#include "melody/io/MidiExport.h"
#include "shell/PluginProcessor.h"

kv::Params KelvaneProcessor::currentParams() const noexcept
{
    kv::ParamValues raw;
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = rawParameters[i]->load (std::memory_order_relaxed);
    return kv::fromValues (raw);
}

bool KelvaneProcessor::exportMelody (const juce::File& file)
{
    const auto melody = getMelody();
    return kv::writePlayedMelodyMidi (melody, kv::melodyArpFrom (currentParams()), file);
}

bool KelvaneProcessor::exportFactoryMidi (const juce::File& file, int rootNote, int bpm) const
{
    return kv::writeFactoryMidi (currentParams(), rootNote, bpm, file);
}

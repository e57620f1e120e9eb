#include "melody/io/MidiFileWriting.h"

#include "shell/AtomicFile.h"

#include <cmath>

namespace kv::midifile
{
double roundedTicks (double ticks) noexcept
{
    return std::round (ticks); // halves away from zero
}

double ticks (double quarters) noexcept { return roundedTicks (quarters * ticksPerQuarter); }

juce::MidiMessage timeSignatureFourFour()
{
    // 4/4 (the denominator as a power of two), a metronome click every 24 MIDI clocks
    // (one quarter note) and 8 thirty-second notes to the quarter: the values every
    // sequencer expects. juce::MidiMessage::timeSignatureMetaEvent writes 1 and 96.
    const juce::uint8 bytes[] { 0xff, 0x58, 0x04, 4, 2, 24, 8 };
    return juce::MidiMessage (bytes, (int) sizeof (bytes), 0.0);
}

Track::Track (int bpm, const juce::String& name)
{
    events.addEvent (juce::MidiMessage::tempoMetaEvent (60000000 / bpm), 0.0);
    events.addEvent (timeSignatureFourFour(), 0.0);
    events.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
}

void Track::addNote (int note, int velocity, double onTick, double offTick)
{
    events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), onTick);
    events.addEvent (juce::MidiMessage::noteOff (1, note), offTick);
}

bool Track::writeTo (const juce::File& file, double endTick)
{
    // Stable: a note-off added before a note-on on the same tick stays before it, so
    // a repeated note is released and then struck again.
    events.sort();
    events.updateMatchedPairs();
    events.addEvent (juce::MidiMessage::endOfTrack(), endTick);

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
    midiFile.addTrack (events);

    return writeAtomically (file, [&midiFile] (juce::OutputStream& out) { return midiFile.writeTo (out, 0); });
}
} // namespace kv::midifile

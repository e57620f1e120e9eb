#include "melody/io/MidiFileWriting.h"

#include <cmath>

namespace kv::midifile
{
double roundedTicks (double ticks) noexcept
{
    return std::round (ticks); // halves away from zero
}

double ticks (double quarters) noexcept { return roundedTicks (quarters * ticksPerQuarter); }

Track::Track (int bpm, const juce::String& name)
{
    events.addEvent (juce::MidiMessage::tempoMetaEvent (60000000 / bpm), 0.0);
    events.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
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

    const juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile(), 32768);
        if (! out.openedOk() || ! midiFile.writeTo (out, 0))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    } // closed before it is moved into place
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace kv::midifile

/*
 * Parses a MIDI file in two ways: the raw header bytes give the format and track count, then
 * juce::MidiFile rebuilds the single track and one pass over its events fills a ReadMidi. Each
 * note-on is paired with the first later note-off on its key and channel. Anything that fails
 * returns the defaults gathered so far, so a test can tell a missing or rejected file by parsed
 * being false.
 */
#pragma once
// Reads an exported MIDI file back with juce::MidiFile, as any other reader would,
// into plain values the tests compare: header, tick-0 meta events, notes, track end.

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace testing_support
{
// Ticks from the file; off stays -1 when no matching note-off follows.
struct ReadNote
{
    int on, off, note, velocity, channel;
    bool operator== (const ReadNote& o) const
    {
        return on == o.on && off == o.off && note == o.note && velocity == o.velocity && channel == o.channel;
    }
};

// Lets gtest print notes readably when a comparison fails.
inline std::ostream& operator<< (std::ostream& os, const ReadNote& n)
{
    return os << "{" << n.on << ".." << n.off << " note " << n.note << " vel " << n.velocity << " ch " << n.channel << "}";
}

struct ReadMidi
{
    bool parsed = false;
    int format = -1, tracks = 0, ticksPerQuarter = 0;
    int tempoMicroseconds = 0, numerator = 0, denominator = 0;
    int clocksPerClick = 0, thirtySecondsPerQuarter = 0; // the time signature's last two bytes
    int metaAtTickZero = 0; // tempo, time signature and track name found at tick 0
    std::string trackName;
    std::vector<ReadNote> notes; // in note-on order
    int endTick = -1;
    bool endIsLast = false;
};

inline ReadMidi readMidi (const juce::File& file)
{
    ReadMidi r;
    juce::MemoryBlock bytes;
    // 14 bytes is the header chunk: a four-byte id, a four-byte length and six bytes of data.
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 14)
        return r;
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    // Big-endian 16-bit fields at bytes 8 to 11, read before parsing so they are set even if
    // MidiFile refuses the file.
    r.format = (b[8] << 8) | b[9];
    r.tracks = (b[10] << 8) | b[11];

    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile midi;
    // More than one track counts as not parsed.
    if (! midi.readFrom (in) || midi.getNumTracks() != 1)
        return r;
    r.parsed = true;
    r.ticksPerQuarter = midi.getTimeFormat();

    const auto& track = *midi.getTrack (0);
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        // MidiFile keeps timestamps in ticks unless they are converted, so rounding gives whole
        // ticks.
        const int tick = juce::roundToInt (m.getTimeStamp());
        if (m.isTempoMetaEvent())
        {
            const auto* d = m.getMetaEventData();
            // Tempo data is three bytes of big-endian microseconds per quarter.
            r.tempoMicroseconds = (d[0] << 16) | (d[1] << 8) | d[2];
            r.metaAtTickZero += tick == 0;
        }
        else if (m.isTimeSignatureMetaEvent())
        {
            m.getTimeSignatureInfo (r.numerator, r.denominator);
            // Only a four-byte time signature carries the clocks and thirty-seconds bytes.
            if (m.getMetaEventLength() == 4)
            {
                r.clocksPerClick = m.getMetaEventData()[2];
                r.thirtySecondsPerQuarter = m.getMetaEventData()[3];
            }
            r.metaAtTickZero += tick == 0;
        }
        else if (m.isTrackNameEvent())
        {
            r.trackName = m.getTextFromTextMetaEvent().toStdString();
            r.metaAtTickZero += tick == 0;
        }
        else if (m.isEndOfTrackMetaEvent())
        {
            r.endTick = tick;
            r.endIsLast = i == track.getNumEvents() - 1;
        }
        else if (m.isNoteOn())
        {
            ReadNote n { tick, -1, m.getNoteNumber(), m.getVelocity(), m.getChannel() };
            // juce's isNoteOff also counts a velocity-0 note-on; only events after this one are
            // searched.
            for (int k = i + 1; k < track.getNumEvents(); ++k)
            {
                const auto& off = track.getEventPointer (k)->message;
                if (off.isNoteOff() && off.getNoteNumber() == n.note && off.getChannel() == n.channel)
                {
                    n.off = juce::roundToInt (off.getTimeStamp());
                    break;
                }
            }
            r.notes.push_back (n);
        }
    }
    return r;
}
} // namespace testing_support

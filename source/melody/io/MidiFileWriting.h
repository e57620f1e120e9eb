#pragma once
// What every exported MIDI file shares: the tick grid, the tick-0 meta events, the
// note pairs and the safe write over the target.

#include <juce_audio_basics/juce_audio_basics.h>

namespace kv::midifile
{
inline constexpr int ticksPerQuarter = 960;

// To the nearest whole tick, halves away from zero: from quarter notes, or from a
// tick count with a fraction.
double ticks (double quarters) noexcept;
double roundedTicks (double ticks) noexcept;

// The 4/4 time signature meta event with the standard 24 clocks per click and 8
// thirty-second notes per quarter.
juce::MidiMessage timeSignatureFourFour();

// A track of notes on channel 1, with the tick-0 meta events already in place.
class Track
{
public:
    Track (int bpm, const juce::String& name);

    // Note-on and note-off of one note, times in ticks.
    void addNote (int note, int velocity, double onTick, double offTick);

    // Sorts, pairs the notes, ends the track at `endTick` and writes it to `file`.
    bool writeTo (const juce::File& file, double endTick);

private:
    juce::MidiMessageSequence events;
};
} // namespace kv::midifile

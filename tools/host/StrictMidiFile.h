#pragma once
// Standard MIDI files as input to an offline render, read strictly: a file that breaks
// the format is refused with the problem named, never half-read into silence or into
// an endless render. Only channel messages come out, timed in seconds through the
// file's tempo map (or its SMPTE time code); meta events and system exclusive data
// are checked and skipped.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host
{
struct TimedMessage
{
    double seconds;
    juce::MidiMessage message;
};

// Far beyond any song's file, small enough to read into memory without thought.
inline constexpr int64_t maxMidiFileBytes = 4 << 20;

// All tracks merged in time order (ties keep track order, then file order). False
// with `error` naming the problem for a malformed file.
bool parseMidiFile (const uint8_t* data, size_t size, std::vector<TimedMessage>& events, juce::String& error);

// Checks that `file` is a regular file of at most maxMidiFileBytes before reading it
// (a FIFO or a device is refused without waiting on it), then parses it.
bool readMidiFile (const juce::File& file, std::vector<TimedMessage>& events, juce::String& error);
} // namespace host

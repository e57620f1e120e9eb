// The phrase as MIDI: written straight from the grid, or as the arpeggiator plays it.

#include "melody/io/MidiExport.h"
#include "melody/io/MidiFileWriting.h"
#include "melody/MelodyPlayback.h"

#include <algorithm>
#include <cmath>

namespace kv
{
namespace
{
// Start of a step in quarter notes: each step is a sixteenth, and odd steps are pushed late by
// swing × 0.0025 quarters, so swing 50 puts step 1 at 0.25 + 0.125 = 0.375.
double onset (const Melody& melody, int step) noexcept
{
    return 0.25 * step + ((step % 2 != 0) ? melody.swing * 0.0025 : 0.0);
}

// Searches only the first `count` entries, so a count of 0 never matches.
bool contains (const std::array<int, 4>& notes, int count, int note) noexcept
{
    return std::find (notes.begin(), notes.begin() + count, note) != notes.begin() + count;
}

bool validArp (const MelodyArp& arp) noexcept
{
    return arp.mode >= 0 && arp.mode <= 2 && arp.rate >= 0 && arp.rate <= 3 && arp.octaves >= 1 && arp.octaves <= 3
           && std::isfinite (arp.gate) && arp.gate >= 0.1f && arp.gate <= 0.95f;
}
} // namespace

bool writeMelodyMidi (const Melody& melody, const juce::File& file)
{
    if (! melody.valid())
        return false;

    midifile::Track track (melody.tempo, "Kelvane / generated melody");
    const int length = melody.length;
    for (int j = 0; j < length; ++j)
    {
        int count = 0;
        const auto notes = melody.chord (j, count);
        const auto& step = melody.steps[(size_t) j];
        const bool hasNext = j + 1 < length;
        int nextCount = 0;
        // On the last step nextCount stays 0, so no note of the final chord is cut short as a
        // repeat.
        const auto nextNotes = hasNext ? melody.chord (j + 1, nextCount) : std::array<int, 4> {};

        const double start = onset (melody, j);
        // For the last step this is the loop end, so the final note never runs past it.
        const double nextOnset = onset (melody, j + 1);
        // The gate is a percentage of a sixteenth, capped at the next onset: gate 100 on step 1
        // with swing 50 gives min (0.5, 0.375 + 0.25) = 0.5.
        double end = std::min (nextOnset, start + 0.25 * melody.gate / 100.0);
        if (step.slide && hasNext && ! melody.steps[(size_t) j + 1].rest)
            end = nextOnset + 0.0125; // overlap into the next note: a slide in the host's synth

        for (int n = 0; n < count; ++n)
        {
            const int note = notes[(size_t) n];
            // A repeated note ends where it is struck again; the others keep their end.
            const double noteEnd = contains (nextNotes, nextCount, note) ? std::min (end, nextOnset) : end;
            track.addNote (note, step.accent ? 118 : 88, midifile::ticks (start), midifile::ticks (noteEnd));
        }
    }
    // Ends the track after `length` sixteenths of 240 ticks each, one full loop, whatever the last
    // note's length.
    return track.writeTo (file, length * 240.0);
}

bool writePlayedMelodyMidi (const Melody& melody, const MelodyArp& arp, const juce::File& file)
{
    if (! melody.valid() || ! validArp (arp))
        return false;
    // Mode 0 writes exactly what writeMelodyMidi writes: whole chords from the grid.
    if (arp.mode == 0)
        return writeMelodyMidi (melody, file);

    midifile::Track track (melody.tempo, "Kelvane / Melody Lab + ARP");
    for (int j = 0; j < melody.length; ++j)
    {
        // The playback step's times go through ticks(), so they are in quarter notes, like
        // onset().
        const auto p = melodyPlaybackStep (melody, arp, j);
        for (int n = 0; n < p.count; ++n)
            track.addNote (p.notes[(size_t) n], p.velocity, midifile::ticks (p.start), midifile::ticks (p.end));
    }
    return track.writeTo (file, midifile::ticks (melody.length * 0.25 * melodyRateFactor (arp)));
}
} // namespace kv

// The current sound's own movement as MIDI: one loop of its pattern sequence, or the
// arpeggio its settings play on a single held root.

#include "melody/io/MidiExport.h"
#include "melody/io/MidiFileWriting.h"
#include "engine/Patterns.h"
#include "engine/StepClock.h"

#include <algorithm>
#include <cmath>

namespace kv
{
namespace
{
bool within (int value, int lo, int hi) noexcept { return value >= lo && value <= hi; }
// A non-finite value never passes.
bool within (float value, float lo, float hi) noexcept { return std::isfinite (value) && value >= lo && value <= hi; }

// Either the sequencer or the arpeggiator must be on, or there is nothing to write. Each value
// later used as a table index, such as pattern and rate, is range-checked here first.
bool exportable (const Params& p, int rootNote, int bpm) noexcept
{
    return within (rootNote, 0, 127) && within (bpm, 40, 240) && within (p.sequenceMode, 0, 2) && within (p.arp, 0, 2)
           && (p.sequenceMode != 0 || p.arp != 0) && within (p.arpPattern, 0, numPatterns - 1)
           && within (p.arpOctaves, 1, 3) && within (p.arpRate, 0, 3) && within (p.arpGate, 0.1f, 0.95f)
           && within (p.accent, 0.0f, 1.0f);
}

constexpr int noNote = -1;

// Note of sequencer step j, limited to 0..127, or noNote for a rest.
int sequenceNote (const Params& p, const Pattern& figure, int rootNote, int j) noexcept
{
    const int offset = figure.steps[(size_t) (j % Pattern::length)];
    if (offset == Pattern::rest)
        return noNote;
    // Bars are counted as whole pattern lengths: step 20 of a 16-step pattern is in bar 1, so it
    // sounds 12 semitones up.
    const int climb = p.sequenceMode == 2 ? 12 * (j / Pattern::length) : 0; // "Melody" climbs an octave per bar
    return std::clamp (rootNote + offset + climb, 0, 127);
}

void writeSequence (const Params& p, int rootNote, double stepTicks, midifile::Track& track, int& steps)
{
    const auto& figure = patterns[(size_t) p.arpPattern];
    // The climbing mode plays one bar per arpeggiator octave; the other sequence mode plays one
    // bar.
    steps = p.sequenceMode == 2 ? Pattern::length * p.arpOctaves : Pattern::length;
    // Accent 0 gives round(81.6) = 82, the same as an unaccented step; accent 1 gives 102.
    const int accentedVelocity = (int) std::round (102.0 * (0.8 + 0.2 * (double) p.accent));

    for (int j = 0; j < steps; ++j)
    {
        const int note = sequenceNote (p, figure, rootNote, j);
        if (note == noNote)
            continue;
        const double start = j * stepTicks;
        double end = start + midifile::roundedTicks ((double) p.arpGate * stepTicks);
        if (figure.slides (j))
        {
            const int next = j + 1 < steps ? sequenceNote (p, figure, rootNote, j + 1) : noNote;
            // A slide holds to the next onset. It reaches one tick past it only when the next note
            // is a different one, so the two overlap and glide; a repeat or a rest stops exactly
            // at the onset.
            end = start + stepTicks + (next != noNote && next != note ? 1.0 : 0.0); // one tick of overlap glides
        }
        track.addNote (note, figure.accented (j) ? accentedVelocity : 82, start, end);
    }
}

void writeArpeggio (const Params& p, int rootNote, double stepTicks, midifile::Track& track, int& steps)
{
    const int octaves = p.arpOctaves;
    const bool upDown = p.arp == 2;
    // Up / down folds back without repeating its ends: 1 octave gives 1 step, 2 give 2, and 3 give
    // 4 steps (0, 1, 2, 1).
    steps = upDown ? std::max (2 * octaves, 3) - 2 : octaves;
    for (int j = 0; j < steps; ++j)
    {
        int a = j % steps;
        if (upDown && a >= octaves)
            a = steps - a;
        const double start = j * stepTicks;
        const double end = start + midifile::roundedTicks ((double) p.arpGate * stepTicks);
        // High roots over several octaves are held at 127.
        track.addNote (std::min (rootNote + 12 * a, 127), 102, start, end);
    }
}
} // namespace

bool writeFactoryMidi (const Params& params, int rootNote, int bpm, const juce::File& file)
{
    if (! exportable (params, rootNote, bpm))
        return false;

    // 480, 240, 160 or 120: whole ticks for every rate, the triplet included.
    const double stepTicks = midifile::ticksPerQuarter / stepsPerQuarter[(size_t) params.arpRate];
    const bool sequencer = params.sequenceMode != 0;
    midifile::Track track (bpm, sequencer ? "Kelvane / " + juce::String (patterns[(size_t) params.arpPattern].name)
                                          : juce::String ("Kelvane / single-root arp"));
    int steps = 0;
    if (sequencer)
        writeSequence (params, rootNote, stepTicks, track, steps);
    else
        writeArpeggio (params, rootNote, stepTicks, track, steps);
    // The file's length is the whole step grid, so the loop keeps its length even when the last
    // steps are rests or shorter than a step.
    return track.writeTo (file, steps * stepTicks);
}
} // namespace kv

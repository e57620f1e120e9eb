/*
 * Checks, compares and voices a phrase. `valid` leaves the fourteen settings to the shared
 * settings table and then bounds every step's degree, while `note` turns a degree into a MIDI note
 * through the scale's intervals and `chord` stacks the harmony's upper voices on top of `note`.
 * `note` itself does no bounds checks, so `chord` checks the scale, the harmony, the index and the
 * degree first.
 */
#include "melody/Melody.h"

#include "melody/MelodySettings.h"

namespace kv
{
namespace
{
bool within (int32_t value, int32_t lo, int32_t hi) noexcept { return value >= lo && value <= hi; }
} // namespace

bool Melody::valid() const noexcept
{
    if (firstSettingOutOfRange (*this) != nullptr || seed == 0)
        return false;

    // Checked after the settings, so `scale` is a valid row here. With range 2 and a 7-note scale,
    // degrees 0..13 pass; all 64 steps are checked, not only the first `length`.
    const int32_t degrees = range * melodyScales[(size_t) scale].size;
    for (const auto& step : steps)
        if (step.degree < 0 || step.degree >= degrees)
            return false;
    return true;
}

bool Melody::operator== (const Melody& o) const noexcept
{
    return key == o.key && octave == o.octave && scale == o.scale && harmony == o.harmony && progression == o.progression
           && length == o.length && style == o.style && range == o.range && density == o.density && accents == o.accents
           && slides == o.slides && gate == o.gate && swing == o.swing && tempo == o.tempo && seed == o.seed
           && steps == o.steps;
}

int Melody::note (int degree) const noexcept
{
    const auto& s = melodyScales[(size_t) scale];
    // Degree 9 in C, octave 1, natural minor: 9 % 7 = 2 gives interval 3, 9 / 7 = 1 adds an
    // octave, so 36 + 0 + 12 + 3 + 12 = 63.
    return 36 + key + 12 * octave + s.intervals[(size_t) (degree % s.size)] + 12 * (degree / s.size);
}

std::array<int, Melody::maxChordNotes> Melody::chord (int index, int& count) const noexcept
{
    std::array<int, maxChordNotes> notes {};
    count = 0;
    // Out-of-table settings or degrees would index past the tables: treat them as silence.
    if (index < 0 || index >= maxSteps || ! within (scale, 0, numMelodyScales - 1)
        || ! within (harmony, 0, numMelodyHarmonies - 1))
        return notes;
    const auto& step = steps[(size_t) index];
    if (step.rest || step.degree < 0)
        return notes;

    const auto& h = melodyHarmonies[(size_t) harmony];
    notes[0] = note (step.degree);
    for (int v = 1; v < h.count; ++v)
    {
        const auto& voice = h.upper[(size_t) (v - 1)];
        // The voice's degrees are added before the scale lookup, so thirds and fifths stay in the
        // scale; the semitones are added after it (12 for an octave).
        notes[(size_t) v] = note (step.degree + voice.degrees) + voice.semitones;
    }
    count = h.count;
    return notes;
}
} // namespace kv

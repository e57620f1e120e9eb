/*
 * Fills the fixed tables with rows in the order the settings count them, so a phrase's scale,
 * harmony, progression, key, octave and style values index straight into them.
 */
#include "melody/MelodyTables.h"

namespace kv
{
// The five- and six-note scales leave the last intervals at zero, and `size` limits their use.
// Degree `size` starts the next octave: in minor pentatonic, degree 5 is 12 semitones up.
const std::array<MelodyScale, numMelodyScales> melodyScales { {
    { "Natural minor", { 0, 2, 3, 5, 7, 8, 10 }, 7 },
    { "Major / Ionian", { 0, 2, 4, 5, 7, 9, 11 }, 7 },
    { "Dorian", { 0, 2, 3, 5, 7, 9, 10 }, 7 },
    { "Phrygian", { 0, 1, 3, 5, 7, 8, 10 }, 7 },
    { "Lydian", { 0, 2, 4, 6, 7, 9, 11 }, 7 },
    { "Mixolydian", { 0, 2, 4, 5, 7, 9, 10 }, 7 },
    { "Locrian", { 0, 1, 3, 5, 6, 8, 10 }, 7 },
    { "Harmonic minor", { 0, 2, 3, 5, 7, 8, 11 }, 7 },
    { "Melodic minor", { 0, 2, 3, 5, 7, 9, 11 }, 7 },
    { "Phrygian dominant", { 0, 1, 4, 5, 7, 8, 10 }, 7 },
    { "Minor pentatonic", { 0, 3, 5, 7, 10 }, 5 },
    { "Whole tone", { 0, 2, 4, 6, 8, 10 }, 6 },
} };

// `Mono acid` has count 1 and so no upper voices. Upper degrees count scale steps above the step,
// so a triad adds degrees 2 and 4.
const std::array<MelodyHarmony, numMelodyHarmonies> melodyHarmonies { {
    { "Mono acid", {}, 1 },
    { "Octaves", { { { 0, 12 } } }, 2 },
    { "Scale thirds", { { { 2, 0 } } }, 2 },
    { "Scale fifths", { { { 4, 0 } } }, 2 },
    { "Diatonic triads", { { { 2, 0 }, { 4, 0 } } }, 3 },
    { "Diatonic sevenths", { { { 2, 0 }, { 4, 0 }, { 6, 0 } } }, 4 },
    { "Sus 2", { { { 1, 0 }, { 4, 0 } } }, 3 },
    { "Sus 4", { { { 3, 0 }, { 4, 0 } } }, 3 },
} };

// The generator reduces each root modulo the scale size, so root 6 in minor pentatonic becomes
// degree 1.
const std::array<MelodyProgression, numMelodyProgressions> melodyProgressions { {
    { "Root pedal", { 0, 0, 0, 0 } },
    { "i - VI - III - VII", { 0, 5, 2, 6 } },
    { "i - iv - v - i", { 0, 3, 4, 0 } },
    { "i - VII - VI - VII", { 0, 6, 5, 6 } },
    { "i - II - v - i", { 0, 1, 4, 0 } },
} };

const std::array<const char*, 12> melodyKeyNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
// Octave 0 puts degree 0 of C at MIDI 36, labelled C2.
const std::array<const char*, 3> melodyOctaveNames { "Low / C2", "Mid / C3", "High / C4" };
const std::array<const char*, numMelodyStyles> melodyStyleNames { "Acid 303", "Goa walk", "Forest random", "Rising spiral" };
} // namespace kv

#pragma once
// kv::Melody: the Melody Lab phrase. A plain value record (no lock, no allocation),
// copied whole between the editor, the processor and the audio thread.
//
// Up to 64 steps, each a scale degree with four flags; the settings turn degrees into
// notes (key, register, scale, harmony) and steer the generator (progression, style,
// density, accent and slide chances, seed). `generate` is a pure function of the
// seed, the settings and the locked steps: the same inputs give the same phrase on
// every machine (integer arithmetic only).

#include "engine/Xorshift.h"
#include "melody/MelodyArp.h"
#include "melody/MelodyTables.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv
{
struct MelodyStep
{
    int32_t degree = 0; // counted from degree 0 of the key and register
    bool rest = false;
    bool accent = false;
    bool slide = false;
    bool locked = false; // survives generate and mutate

    bool operator== (const MelodyStep& o) const noexcept
    {
        return degree == o.degree && rest == o.rest && accent == o.accent && slide == o.slide && locked == o.locked;
    }
    bool operator!= (const MelodyStep& o) const noexcept { return ! (*this == o); }
};

struct Melody
{
    static constexpr int maxSteps = 64;
    static constexpr int maxChordNotes = 4;
    using Step = MelodyStep;

    int32_t key = 0;         // 0..11, C..B
    int32_t octave = 1;      // 0..2: degree 0 sits at MIDI 36 + key + 12 * octave
    int32_t scale = 0;       // row of melodyScales
    int32_t harmony = 0;     // row of melodyHarmonies
    int32_t progression = 0; // row of melodyProgressions
    int32_t length = 32;     // 16, 32 or 64 steps
    int32_t style = 0;       // 0 Acid 303, 1 Goa walk, 2 Forest random, 3 Rising spiral
    int32_t range = 2;       // octaves of degrees, 1..3
    int32_t density = 85;    // percent chance that a generated step plays, 10..100
    int32_t accents = 35;    // percent, 0..100
    int32_t slides = 25;     // percent, 0..100
    int32_t gate = 65;       // percent of a step, 10..95
    int32_t swing = 0;       // odd-step lateness in percent of a step, 0..60
    int32_t tempo = 145;     // BPM without a host tempo and for export, 40..240
    uint32_t seed = 1;       // never 0
    std::array<Step, maxSteps> steps {};

    // Every setting in range, seed not 0, and all 64 degrees below range * scale size.
    bool valid() const noexcept;

    bool operator== (const Melody& o) const noexcept;
    bool operator!= (const Melody& o) const noexcept { return ! (*this == o); }

    // MIDI note of a scale degree in this key, register and scale.
    int note (int degree) const noexcept;

    // Notes of step `index`: root first, upper voices in harmony order, then zeros.
    // A rest (or an index outside the grid) gives count 0 and four zeros.
    std::array<int, maxChordNotes> chord (int index, int& count) const noexcept;

    // Refills the first `length` steps from `seed`; locked steps stay as they are.
    // With `mutate`, each unlocked step is rewritten only 45 times in 100.
    void generate (bool mutate) noexcept;
};

// The generator's random numbers: 32-bit xorshift (13, 17, 5).
struct Xorshift32
{
    uint32_t x;

    uint32_t next() noexcept { return xorshift (x); }
};
} // namespace kv

#pragma once
// Timing of the Melody Lab phrase as it is played: one grid step at a time, shared by
// the audio-thread scheduler and the MIDI file writers so both sound the same.
// Pure functions on plain records: no allocation, no lock, callable on any thread.
// Times are quarter notes from the start of the phrase.

#include "melody/Melody.h"
#include "melody/MelodyArp.h"
#include "shell/Params.h"

#include <array>

namespace kv
{
struct PlayedStep
{
    std::array<int, 4> notes {}; // remaining entries 0
    int count = 0;               // 0 for a rest
    int velocity = 88;           // 118 accented, else 88
    double start = 0.0;
    double end = 0.0;
    bool tie = false;            // legato into the next step: no release at `end`
    bool accent = false;
};

// Grid step length in sixteenths: 1 with the arpeggiator off, else the arpeggiator
// rate (2, 1, 2/3 or 1/2).
double melodyRateFactor (const MelodyArp& arp) noexcept;

// The shared arpeggiator settings as a parameter record holds them.
MelodyArp melodyArpFrom (const Params& params) noexcept;

// Step `index` (0..length - 1) of the phrase: notes, velocity, onset, release, tie.
PlayedStep melodyPlaybackStep (const Melody& melody, const MelodyArp& arp, int index) noexcept;
} // namespace kv

#pragma once
// The sixteen voices: their scalar records, the lane state the oscillators and filters
// run side by side (one array per field, indexed by voice, so a group of voices is one
// vector load) and the comb rings, kept apart from the per-sample state. Voices are
// addressed by index; callers start, release and retarget them here and read them through
// `records` and `voice`. Audio thread; nothing allocates after construction.

#include "engine/Voice.h"

#include <array>
#include <cstdint>

namespace kv
{
struct VoiceLanes
{
    static constexpr int size = 16;
    static constexpr int maxCopies = Voice::maxCopies;

    alignas (64) double osc1Phase[maxCopies][size];
    alignas (64) double osc2Phase[maxCopies][size];
    alignas (64) double osc1Step[maxCopies][size];
    alignas (64) double osc2Step[maxCopies][size];
    alignas (64) double subPhase[size];
    alignas (64) double subStep[size];           // an octave below oscillator 1, set at control rate
    alignas (64) int bandLevel[maxCopies][size]; // spectral band level of each copy's step, set with it
    alignas (64) float filterG[size];
    alignas (64) float filterH[size];
    alignas (64) float filterMain[2][2][size]; // two state-variable stages: {ic1, ic2} each
    alignas (64) float filterSide[2][2][size]; // the same two stages for the unison side signal
    alignas (64) int combWrite[size];          // next write position in the voice's comb ring
    alignas (64) int combDelay[size];          // one period of the note in samples, set at control rate

    // Start values of voice i: staggered copy phases, silent filters, no phase steps.
    void clear (int i) noexcept;
};

// One voice as a plain copy of its record and lane state, for reading outside the engine.
struct VoiceSnapshot : Voice
{
    double osc1Phase[maxCopies] {};
    double osc2Phase[maxCopies] {};
    double osc1Step[maxCopies] {};
    double osc2Step[maxCopies] {};
    double subPhase = 0.0;
    double subStep = 0.0;
    float filterG = 0.0f;
    float filterH = 0.0f;
    float filterMain[2][2] {};
    float filterSide[2][2] {};
    unsigned combWrite = 0;
    const float* combBuffer = nullptr; // the voice's comb ring, Voice::combLength samples
};

class VoiceBank
{
public:
    static constexpr int size = VoiceLanes::size;

    VoiceBank() noexcept;

    // Every voice idle and cleared; start order counts from 0 again.
    void reset() noexcept;

    // Starts a note on the first idle voice, else steals the one started longest ago;
    // returns its index. The voice starts cleared, gate on, in its attack.
    int start (int channel, int note, float velocity) noexcept;

    // Gate off; both envelopes fade from their level over the given times.
    void release (int i, double sampleRate, float ampSeconds, float filterSeconds) noexcept;

    // Moves a sounding voice to a new note without a new attack (slides, legato).
    void retarget (int i, int note, float velocity, float accent) noexcept;

    // Returns voice i to idle and clears it (a voice whose release ran out, or a hard stop).
    void idle (int i) noexcept;

    bool sounding (int i) const noexcept { return voiceRecords[i].sounding(); }
    // Bit i set while voice i sounds: set by `start`, cleared by `idle`, which the renderer
    // calls in the sample a voice's release runs out.
    uint32_t soundingMask() const noexcept { return soundingBits; }
    uint64_t lastStartOrder() const noexcept { return startCounter; }

    Voice& record (int i) noexcept { return voiceRecords[i]; }
    const Voice& record (int i) const noexcept { return voiceRecords[i]; }
    const std::array<Voice, size>& records() const noexcept { return voiceRecords; }
    VoiceLanes& lanes() noexcept { return laneState; }
    const VoiceLanes& lanes() const noexcept { return laneState; }
    // The rings lie one after another, so a group of voices reaches all of theirs from
    // the first one's.
    float* comb (int i) noexcept { return combRings.data() + i * Voice::combLength; }

    // Voice i's record and lane state together, as a copy.
    VoiceSnapshot voice (int i) const noexcept;

private:
    void clear (int i) noexcept;

    std::array<Voice, size> voiceRecords {};
    VoiceLanes laneState;
    uint64_t startCounter = 0;
    uint32_t soundingBits = 0;
    std::array<float, size * Voice::combLength> combRings {};
};
} // namespace kv

#pragma once
// The sixteen voices: their note records, the lane state that advances every sample side
// by side (envelopes, glide, phases, filters: one array per field, indexed by voice, so a
// group of voices is one vector load) and the comb rings, kept apart from the per-sample
// state. Voices are addressed by index; callers start, release and retarget them here and
// read them through `record`, `voice` and `voices`. Audio thread; nothing allocates after
// construction.

#include "engine/Voice.h"

#include <array>
#include <cstdint>

namespace kv
{
struct VoiceLanes
{
    static constexpr int size = 16;
    static constexpr int maxCopies = Voice::maxCopies;

    // The fields of Envelope, one array each.
    struct Envelopes
    {
        alignas (64) int stage[size];
        alignas (64) float level[size];
        alignas (64) float releaseStep[size];
        alignas (64) int releaseSamples[size];
    };

    Envelopes amp;
    Envelopes filter;
    alignas (64) float velocity[size];
    alignas (64) float target[size];         // the note the pitch glides to
    alignas (64) float pitch[size];          // in notes, gliding toward target
    alignas (64) float pitchZap[size];       // pitch envelope, decays from 1
    alignas (64) float filterEnvValue[size]; // what the cutoff follows: filter ADSR level or the legacy decay
    alignas (64) int controlCounter[size];   // samples since the start or the last retarget
    alignas (64) double frequency[size];     // set at control rate

    alignas (64) double osc1Phase[maxCopies][size];
    alignas (64) double osc2Phase[maxCopies][size];
    alignas (64) double osc1Step[maxCopies][size];
    alignas (64) double osc2Step[maxCopies][size];
    alignas (64) double subPhase[size];
    alignas (64) double subStep[size];                   // an octave below oscillator 1, set at control rate
    alignas (64) int bandLevel[maxCopies][size];         // spectral band level of each copy's step, set with it
    alignas (64) float osc1StepInverse[maxCopies][size]; // osc::stepInverse of each step, set with it
    alignas (64) float osc2StepInverse[maxCopies][size];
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
    float velocity = 0.0f;
    float filterEnvValue = 1.0f;
    float pitchZap = 1.0f;
    float pitch = 60.0f;
    double frequency = 440.0;
    int controlCounter = 0;
    Envelope ampEnv;
    Envelope filterEnv;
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

    bool sounding() const noexcept { return ampEnv.stage != Envelope::idle; }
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

    bool sounding (int i) const noexcept { return laneState.amp.stage[i] != Envelope::idle; }
    // Bit i set while voice i sounds: set by `start`, cleared by `idle`, which the renderer
    // calls in the sample a voice's release runs out.
    uint32_t soundingMask() const noexcept { return soundingBits; }
    // The number of bits set in soundingMask.
    int soundingCount() const noexcept { return soundingVoices; }
    uint64_t lastStartOrder() const noexcept { return startCounter; }

    Voice& record (int i) noexcept { return voiceRecords[i]; }
    const Voice& record (int i) const noexcept { return voiceRecords[i]; }
    VoiceLanes& lanes() noexcept { return laneState; }
    const VoiceLanes& lanes() const noexcept { return laneState; }
    // The rings lie one after another, so a group of voices reaches all of theirs from
    // the first one's.
    float* comb (int i) noexcept { return combRings.data() + i * Voice::combLength; }

    // Voice i's record and lane state together, as a copy; `voices` copies all of them.
    VoiceSnapshot voice (int i) const noexcept;
    std::array<VoiceSnapshot, size> voices() const noexcept;

private:
    void clear (int i) noexcept;

    std::array<Voice, size> voiceRecords {};
    VoiceLanes laneState;
    uint64_t startCounter = 0;
    uint32_t soundingBits = 0;
    int soundingVoices = 0;
    std::array<float, size * Voice::combLength> combRings {};
};
} // namespace kv

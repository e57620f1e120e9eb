#pragma once
// A voice's scalar record: what the note handlers, the envelopes and the control-rate
// updates read and write one voice at a time. The state the oscillators and filters run
// side by side lives in VoiceLanes (VoiceBank.h), one array per field; plain data, so a
// voice can be stolen at any sample without allocating.

#include <cstdint>

namespace kv
{
// Linear envelope. Stage 0 idle, 1 attack, 2 decay, 3 sustain, 4 release.
struct Envelope
{
    enum Stage
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    int stage = idle;
    float level = 0.0f;
    float releaseStep = 0.0f;
    int releaseSamples = 0;
};

struct Voice
{
    static constexpr int combLength = 2048;
    static constexpr int maxCopies = 3;

    int note = -1;
    int channel = 1;
    uint64_t startOrder = 0;
    bool gate = false;
    float velocity = 0.0f;
    float filterEnvValue = 1.0f;
    float pitchZap = 1.0f;
    float pitch = 60.0f;
    float accentFlag = 0.0f;
    double frequency = 440.0; // set at control rate
    int controlCounter = 0;
    Envelope ampEnv;
    Envelope filterEnv;

    bool sounding() const noexcept { return ampEnv.stage != Envelope::idle; }
};
} // namespace kv

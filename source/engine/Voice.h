#pragma once
// One of the sixteen voice records. Plain data: the engine starts, renders and
// releases voices; nothing here allocates, so a voice can be stolen at any sample.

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
    float filterMain[2][2] {}; // two state-variable stages: {ic1, ic2} each
    float pitchZap = 1.0f;
    float pitch = 60.0f;
    float accentFlag = 0.0f;
    float filterSide[2][2] {}; // the same two stages for the unison side signal
    float combBuffer[combLength] {};
    uint64_t combWrite = 0;
    int combDelay = 2; // one period of the note in samples, set at control rate
    double osc1Phase[maxCopies] { 0.0, 0.21, 0.47 };
    double osc2Phase[maxCopies] { 0.13, 0.38, 0.69 };
    double subPhase = 0.0;
    double osc1Step[maxCopies] {};
    double osc2Step[maxCopies] {};
    double frequency = 440.0;
    double subStep = 0.0; // sub-oscillator phase step, set with the frequency at control rate
    float filterG = 0.1f;
    float filterH = 1.0f;
    int controlCounter = 0;
    Envelope ampEnv;
    Envelope filterEnv;

    bool sounding() const noexcept { return ampEnv.stage != Envelope::idle; }
};
} // namespace kv

#pragma once
// A voice's record: what the note handlers read and write one voice at a time (which
// note on which channel, when it started, its gate and accent). Everything that moves
// while the voice sounds (envelopes, glide, zap, pitch, phases, filters) lives in
// VoiceLanes (VoiceBank.h), one array per field, so a group of voices advances side by
// side. Plain data, so a voice can be stolen at any sample without allocating.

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
    float accentFlag = 0.0f;
};
} // namespace kv

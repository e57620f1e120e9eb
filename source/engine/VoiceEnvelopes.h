#pragma once
// Linear attack / decay / sustain / release segments, one step per sample. The release
// step and count are set when the voice is released (Engine::releaseVoice).

#include "engine/Voice.h"

#include <algorithm>

namespace kv
{
struct EnvelopeTimes
{
    float attack;  // seconds
    float decay;   // seconds
    float sustain; // level 0..1
};

// The per-sample steps of the attack and decay segments, formed once per sample for all
// voices.
struct EnvelopeSteps
{
    float attack = 1.0f;
    float decay = 1.0f;
    float sustain = 1.0f;
};

inline EnvelopeSteps envelopeSteps (const EnvelopeTimes& t, double sampleRate) noexcept
{
    return { (float) (1.0 / std::max ((double) t.attack * sampleRate, 1.0)),
             (float) ((1.0 - (double) t.sustain) / std::max ((double) t.decay * sampleRate, 1.0)), t.sustain };
}

inline void advanceEnvelope (Envelope& env, const EnvelopeSteps& t) noexcept
{
    switch (env.stage)
    {
        case Envelope::attack:
            env.level += t.attack;
            if (env.level >= 1.0f)
            {
                env.level = 1.0f;
                env.stage = Envelope::decay;
            }
            break;
        case Envelope::decay:
            env.level -= t.decay;
            if (env.level <= t.sustain)
            {
                env.level = t.sustain;
                env.stage = Envelope::sustain;
            }
            break;
        case Envelope::sustain:
            env.level = t.sustain; // follows the knob live
            break;
        case Envelope::release:
        {
            const bool last = env.releaseSamples < 2;
            env.level -= env.releaseStep;
            env.releaseSamples -= 1;
            if (last || env.level <= 0.0f)
            {
                env.level = 0.0f;
                env.stage = Envelope::idle;
            }
            break;
        }
        default:
            break;
    }
}
} // namespace kv

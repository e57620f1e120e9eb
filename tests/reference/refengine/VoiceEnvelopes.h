#pragma once
// Linear attack / decay / sustain / release segments, one step per sample. The release
// step and count are set when the voice is released (Engine::releaseVoice).

#include "refengine/Voice.h"

#include <algorithm>

namespace kvref
{
struct EnvelopeTimes
{
    float attack;  // seconds
    float decay;   // seconds
    float sustain; // level 0..1
};

inline void advanceEnvelope (Envelope& env, const EnvelopeTimes& t, double sampleRate) noexcept
{
    switch (env.stage)
    {
        case Envelope::attack:
            env.level += (float) (1.0 / std::max ((double) t.attack * sampleRate, 1.0));
            if (env.level >= 1.0f)
            {
                env.level = 1.0f;
                env.stage = Envelope::decay;
            }
            break;
        case Envelope::decay:
            env.level -= (float) ((1.0 - (double) t.sustain) / std::max ((double) t.decay * sampleRate, 1.0));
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
} // namespace kvref

#pragma once
// Linear attack / decay / sustain / release segments, one step per sample. The release
// step and count are set when the voice is released (VoiceBank::release).

#include "engine/Lanes.h"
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

// One step of the envelopes of one voice (float / int) or of voices side by side
// (engine/Lanes.h vectors): the segments are formed for every lane and the stage picks,
// so no lane branches. The same operations as a step per voice, so the levels match it
// bit for bit.
template <typename F, typename I>
KV_LANE_INLINE void advanceEnvelopeLanes (I& stage, F& level, F releaseStep, I& releaseSamples, const EnvelopeSteps& t) noexcept
{
    const I attack = stage == (int) Envelope::attack;
    const I decay = stage == (int) Envelope::decay;
    const I release = stage == (int) Envelope::release;
    F next = level + (attack ? F {} + t.attack : (decay ? F {} - t.decay : (release ? -releaseStep : F {})));
    next = stage == (int) Envelope::sustain ? F {} + t.sustain : next; // follows the knob live

    const I attackEnds = attack & (next >= 1.0f);
    const I decayEnds = decay & (next <= t.sustain);
    const I releaseEnds = release & ((releaseSamples < 2) | (next <= 0.0f));
    level = attackEnds ? F {} + 1.0f : (decayEnds ? F {} + t.sustain : (releaseEnds ? F {} : next));
    stage = attackEnds ? I {} + (int) Envelope::decay : (decayEnds ? I {} + (int) Envelope::sustain : (releaseEnds ? I {} : stage));
    releaseSamples = release ? releaseSamples - 1 : releaseSamples;
}

inline void advanceEnvelope (Envelope& env, const EnvelopeSteps& t) noexcept
{
    advanceEnvelopeLanes (env.stage, env.level, env.releaseStep, env.releaseSamples, t);
}
} // namespace kv

#pragma once
// A small engine fixture for voice tests: the LFO routes and the effects held neutral, so
// what reaches the output is the voices alone.

#include "engine/Engine.h"

#include <cmath>
#include <utility>

namespace kvtest
{
inline void neutralSettings (kv::Params& p)
{
    p.lfoDepth = 0.0f;
    p.lfo2Depth = 0.0f;
    p.chorus = 0.0f;
    p.delay = 0.0f;
    p.space = 0.0f;
    p.gain = 1.0f;
}

struct VoiceRig
{
    kv::Engine engine;

    template <typename Setup> VoiceRig (double sampleRate, Setup&& setup)
    {
        neutralSettings (engine.params);
        setup (engine.params);
        engine.prepare (sampleRate);
    }

    explicit VoiceRig (double sampleRate) : VoiceRig (sampleRate, [] (kv::Params&) {}) {}

    std::pair<float, float> render()
    {
        float l = 0.0f, r = 0.0f;
        engine.render (l, r);
        return { l, r };
    }

    void render (int samples)
    {
        for (int i = 0; i < samples; ++i)
            render();
    }

    // Voice i as it stands now (a copy: read it again after rendering).
    kv::VoiceSnapshot voice (int i = 0) const { return engine.voiceBank().voice (i); }
};
} // namespace kvtest

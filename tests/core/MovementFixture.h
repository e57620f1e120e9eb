#pragma once
// A prepared engine with the movement layer on, rendered sample by sample, recording
// every voice start (sample, note, channel, velocity) as it happens.

#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <vector>

struct VoiceStart
{
    int64_t sample;
    int note;
    int channel;
    float velocity;
};

class MovementTest : public testing::Test
{
protected:
    static constexpr double rate = 48000.0;

    void SetUp() override
    {
        engine.params.attack = 0.001f;
        engine.params.sustain = 1.0f;
        engine.params.release = 0.01f;
        engine.prepare (rate);
    }

    // Switches a movement mode on without the mode-change pass of a running engine.
    void useMode (int arp, int sequenceMode = 0)
    {
        engine.params.arp = arp;
        engine.params.sequenceMode = sequenceMode;
        engine.reset();
    }

    void render (int64_t samples)
    {
        for (int64_t i = 0; i < samples; ++i)
        {
            const uint64_t before = engine.voiceBank().lastStartOrder();
            float l = 0.0f, r = 0.0f;
            engine.render (l, r);
            if (engine.voiceBank().lastStartOrder() != before)
            {
                // A voice started and cut in the same sample may already be idle again.
                VoiceStart start { rendered, -1, 0, 0.0f };
                for (const auto& v : engine.voiceBank().voices())
                    if (v.startOrder == engine.voiceBank().lastStartOrder())
                        start = { rendered, v.note, v.channel, v.velocity };
                starts.push_back (start);
            }
            ++rendered;
        }
    }

    // Renders until `count` more voices have started (or a limit passes).
    void renderStarts (size_t count)
    {
        const size_t target = starts.size() + count;
        for (int guard = 0; starts.size() < target && guard < 10'000'000; ++guard)
            render (1);
    }

    std::vector<int> startedNotes() const
    {
        std::vector<int> notes;
        for (const auto& s : starts)
            notes.push_back (s.note);
        return notes;
    }

    // Index of the voice sounding `note` on `channel`, or -1.
    int voicePlaying (int note, int channel = 1) const
    {
        for (int i = 0; i < kv::Engine::numVoices; ++i)
        {
            const auto v = engine.voiceBank().voice (i);
            if (v.sounding() && v.note == note && v.channel == channel)
                return i;
        }
        return -1;
    }

    kv::VoiceSnapshot voice (int i) const { return engine.voiceBank().voice (i); }

    int soundingWithGate() const
    {
        int n = 0;
        for (const auto& v : engine.voiceBank().voices())
            n += (v.sounding() && v.gate) ? 1 : 0;
        return n;
    }

    kv::Engine engine;
    std::vector<VoiceStart> starts;
    int64_t rendered = 0;
};

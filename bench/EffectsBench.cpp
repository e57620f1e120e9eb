/*
 * Times the effects chain's process call once per stereo sample for each setting. The chain is
 * prepared at 48 kHz, filled with three seconds of noise and, for the tail case, run through a
 * minute of silence before timing starts on either noise or zeros. In the neutral case paramsFor
 * zeroes the chorus, delay and space amounts, and frameFor leaves the modulation frame at its
 * defaults.
 */
#include "engine/Effects.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// Cost of the effects chain per stereo sample, every effect on or all neutral, on a
// busy signal and on a silent tail (which must not fall into slow denormal arithmetic).
namespace
{
enum Setting
{
    neutral = 0,
    everyEffectCave = 1,
    everyEffectDiffuse = 2
};

// The two every-effect settings share every value except roomMode, which is 1 for
// everyEffectDiffuse and 0 for everyEffectCave.
kv::Params paramsFor (int setting)
{
    kv::Params p;
    if (setting == neutral)
    {
        p.chorus = p.delay = p.space = 0.0f;
        return p;
    }
    p.delayFeedback = 0.7f;
    p.delayDamp = 0.4f;
    p.roomDecay = 0.9f;
    p.roomDamp = 0.3f;
    p.roomMode = setting == everyEffectDiffuse ? 1 : 0;
    p.roomSize = 1.5f;
    p.phaserMix = 0.5f;
    p.fxLowCut = 80.0f;
    p.fxHighCut = 12000.0f;
    p.stereoWidth = 1.3f;
    return p;
}

kv::ModFrame frameFor (int setting)
{
    kv::ModFrame frame;
    if (setting != neutral)
    {
        frame.chorusEff = 0.5f;
        frame.delayEff = 0.5f;
        frame.spaceEff = 0.5f;
    }
    return frame;
}

struct Noise
{
    uint32_t state = 99u;
    float next()
    {
        // Linear congruential step: unsigned overflow wraps it modulo 2^32, dividing by 2^32 maps
        // the state into [0, 1), and subtracting 0.5 shifts that to [-0.5, 0.5).
        state = state * 1664525u + 1013904223u;
        return (float) ((double) state / 4294967296.0 - 0.5);
    }
};

void effectsChain (benchmark::State& state)
{
    const int setting = (int) state.range (0);
    const bool silentTail = state.range (1) != 0;
    kv::Effects chain;
    chain.prepare (48000.0);
    const auto p = paramsFor (setting);
    const auto frame = frameFor (setting);
    chain.setParams (p, 145.0);
    float width = p.stereoWidth;
    Noise noise;

    // Fill every line, then (for the tail case) let a minute of silence decay.
    for (int n = 0; n < 48000 * 3; ++n)
    {
        float l = noise.next(), r = noise.next();
        chain.process (l, r, frame, 0.65f, width, 0.002f);
    }
    // 48000 * 60 samples is one minute at the prepared rate, so timing starts on the decayed state
    // of the chain rather than on its audible tail.
    if (silentTail)
        for (int n = 0; n < 48000 * 60; ++n)
        {
            float l = 0.0f, r = 0.0f;
            chain.process (l, r, frame, 0.65f, width, 0.002f);
        }

    for (auto _ : state)
    {
        float l = silentTail ? 0.0f : noise.next();
        float r = silentTail ? 0.0f : noise.next();
        chain.process (l, r, frame, 0.65f, width, 0.002f);
        benchmark::DoNotOptimize (l);
        benchmark::DoNotOptimize (r);
    }
    state.SetItemsProcessed (state.iterations());
    // kIsRate divides iterations by elapsed seconds and kInvert turns that around, so the counter
    // reads seconds per sample.
    state.counters["ns_per_sample"] =
        benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (effectsChain)
    ->ArgNames ({ "setting", "silentTail" })
    ->Args ({ neutral, 0 })
    ->Args ({ everyEffectCave, 0 })
    ->Args ({ everyEffectDiffuse, 0 })
    ->Args ({ everyEffectCave, 1 })
    ->Args ({ everyEffectDiffuse, 1 });

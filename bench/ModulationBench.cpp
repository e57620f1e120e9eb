#include "engine/Engine.h"

#include <benchmark/benchmark.h>

// Engine sample with no voice sounding: movement clock, modulation and effects. Run with
// both LFOs unrouted and with both LFOs on every route to see what the LFOs cost.
static void engineModulation (benchmark::State& state)
{
    kv::Engine engine;
    kv::Params& p = engine.params;
    const bool routed = state.range (0) != 0;
    p.lfoDepth = p.lfo2Depth = routed ? 0.5f : 0.0f;
    const float depth = routed ? 0.3f : 0.0f;
    p.lfo1Filter = p.lfo1Pitch = p.lfo1Morph = p.lfo1Amp = p.lfo1Pan = p.lfo1FM = depth;
    p.lfo2Filter = p.lfo2Pitch = p.lfo2Morph = p.lfo2Amp = p.lfo2Pan = p.lfo2FM = -depth;
    p.lfo2Shape = 1;
    engine.prepare (48000.0);
    for (auto _ : state)
    {
        float l = 0.0f, r = 0.0f;
        engine.render (l, r);
        benchmark::DoNotOptimize (l);
    }
    state.counters["ns_per_sample"] =
        benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (engineModulation)->ArgName ("routed")->Arg (0)->Arg (1);

/*
 * Times one Engine::render call per sample at 48 kHz, with 0, 1 or 16 notes held on channel 1 from
 * note 48 upward.
 */
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

// Cost of one engine sample with a given number of held voices.
static void engineRender (benchmark::State& state)
{
    kv::Engine engine;
    engine.prepare (48000.0);
    for (int i = 0; i < state.range (0); ++i)
        engine.noteOn (1, 48 + i, 0.8f);
    float l = 0.0f, r = 0.0f;
    for (auto _ : state)
    {
        engine.render (l, r);
        benchmark::DoNotOptimize (l);
    }
    state.SetItemsProcessed (state.iterations());
    // The voice count is clamped to at least 1, so the zero-voice run reports per-sample cost
    // instead of dividing by zero.
    state.counters["ns_per_voice_sample"] = benchmark::Counter (
        (double) state.iterations() * (double) std::max<int64_t> (1, state.range (0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (engineRender)->Arg (0)->Arg (1)->Arg (16);

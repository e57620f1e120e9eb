#include "engine/Engine.h"

#include <benchmark/benchmark.h>

// Cost of one engine sample with the movement layer running: mode 0 off (one key
// playing directly), 1 arpeggiator, 3 sequencer; four keys held, 1/32 at 400 BPM so a
// step boundary (with its scan of the held table) comes every 900 samples.
static void movementRender (benchmark::State& state)
{
    kv::Engine engine;
    engine.params.arp = state.range (0) == 1 ? 1 : 0;
    engine.params.sequenceMode = state.range (0) == 3 ? 1 : 0;
    engine.params.arpRate = 3;
    engine.params.release = 0.01f; // at most two voices overlap, as with one direct key
    engine.prepare (48000.0);
    engine.transport (400.0, 0.0, false, false);
    for (int n : { 48, 55, 60, 63 })
    {
        engine.noteOn (1, n, 0.8f);
        if (engine.params.arp == 0 && engine.params.sequenceMode == 0)
            break;
    }
    float l = 0.0f, r = 0.0f;
    for (auto _ : state)
    {
        engine.render (l, r);
        benchmark::DoNotOptimize (l);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (movementRender)->Arg (0)->Arg (1)->Arg (3);

// One step boundary of the arpeggiator with a four-key chord spread over channels.
static void arpStep (benchmark::State& state)
{
    kv::Engine engine;
    engine.params.arp = 2;
    engine.params.arpOctaves = 3;
    engine.prepare (48000.0);
    for (int c = 1; c <= 4; ++c)
        engine.noteOn (c, 40 + 7 * c, 0.8f);
    int64_t step = 0;
    for (auto _ : state)
    {
        engine.releaseMovementNote();
        engine.triggerArp (step++);
        benchmark::DoNotOptimize (engine.movementNote);
    }
}
BENCHMARK (arpStep);

// The clock alone: no key held, so no voice sounds; mode 0 against the arpeggiator.
static void movementClockOnly (benchmark::State& state)
{
    kv::Engine engine;
    engine.params.arp = (int) state.range (0);
    engine.params.arpRate = 3;
    engine.prepare (48000.0);
    engine.transport (400.0, 0.0, false, false);
    float l = 0.0f, r = 0.0f;
    for (auto _ : state)
    {
        engine.render (l, r);
        benchmark::DoNotOptimize (l);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (movementClockOnly)->Arg (0)->Arg (1);

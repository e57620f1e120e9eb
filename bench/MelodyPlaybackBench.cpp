#include "engine/Engine.h"
#include "melody/MelodyPlayback.h"

#include <benchmark/benchmark.h>

// The melody scheduler recomputes the current step's timing every sample; this is
// that work (two chord look-ups and the arpeggiator pick): arg 0 plain chords,
// arg 1 four-note sevenths walked Up / Down over three octaves.
static void melodyStepTiming (benchmark::State& state)
{
    kv::Melody melody;
    melody.harmony = state.range (0) == 0 ? 0 : 5;
    melody.swing = 30;
    melody.generate (false);
    const kv::MelodyArp arp { state.range (0) == 0 ? 0 : 2, 1, 3, 0.5f };
    int step = 0;
    for (auto _ : state)
    {
        auto p = kv::melodyPlaybackStep (melody, arp, step);
        benchmark::DoNotOptimize (p);
        step = (step + 1) & 31;
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (melodyStepTiming)->Arg (0)->Arg (1);

// For scale: one engine sample with a single channel-16 voice sounding.
static void melodyVoiceSample (benchmark::State& state)
{
    kv::Engine engine;
    engine.prepare (48000.0);
    engine.generatedChord ({ 48, 0, 0, 0 }, 1, 88.0f / 127.0f, false, 0.0f);
    float l = 0.0f, r = 0.0f;
    for (auto _ : state)
    {
        engine.render (l, r);
        benchmark::DoNotOptimize (l);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (melodyVoiceSample);

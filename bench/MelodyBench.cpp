#include "melody/Melody.h"

#include <benchmark/benchmark.h>

// The notes of one step, as playback asks twice per sample: sevenths, the widest chord.
static void melodyChord (benchmark::State& state)
{
    kv::Melody m;
    m.harmony = 5;
    m.generate (false);
    int index = 0, count = 0;
    for (auto _ : state)
    {
        auto notes = m.chord (index, count);
        benchmark::DoNotOptimize (notes);
        index = (index + 1) & 31;
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (melodyChord);

// A whole 64-step phrase, generated then mutated (what GENERATE and MUTATE cost).
static void melodyGenerate (benchmark::State& state)
{
    kv::Melody m;
    m.length = 64;
    for (auto _ : state)
    {
        m.generate (state.range (0) == 1);
        benchmark::DoNotOptimize (m.steps);
        ++m.seed;
    }
}
BENCHMARK (melodyGenerate)->Arg (0)->Arg (1);

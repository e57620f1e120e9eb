#include "OverlappingClip.h"
#include "WorstCaseScene.h"
#include "engine/Engine.h"
#include "sounds/FactoryBank.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
// One engine sample per iteration, the output kept alive.
void renderEachIteration (benchmark::State& state, kv::Engine& engine)
{
    float l = 0.0f, r = 0.0f;
    for (auto _ : state)
    {
        engine.render (l, r);
        benchmark::DoNotOptimize (l);
        benchmark::DoNotOptimize (r);
    }
}
} // namespace

// Cost of a sounding voice per sample: sixteen held notes, engine overhead shared among
// them. Arguments: copies (1 Single, 3 Triple), bank (0 classic, 1 spectral), osc2 mode,
// heavy (comb on and the 24 dB lowpass, else the default legacy 12 dB filter, no comb).
static void voiceSample (benchmark::State& state)
{
    kv::Engine engine;
    engine.params.unison = (int) state.range (0);
    engine.params.waveBank = (int) state.range (1);
    engine.params.osc2 = (int) state.range (2);
    engine.params.sustain = 1.0f;
    if (state.range (3) != 0)
    {
        engine.params.comb = 0.3f;
        engine.params.filterSelect = 2; // two stages on both paths
    }
    engine.prepare (48000.0);
    for (int i = 0; i < kv::Engine::numVoices; ++i)
        engine.noteOn (1, 40 + 3 * i, 0.8f);
    renderEachIteration (state, engine);
    state.counters["ns_per_voice_sample"] =
        benchmark::Counter ((double) state.iterations() * kv::Engine::numVoices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (voiceSample)
    ->ArgNames ({ "copies", "spectral", "osc2", "heavy" })
    ->Args ({ 1, 0, 0, 0 })
    ->Args ({ 3, 0, 0, 0 })
    ->Args ({ 1, 1, 0, 0 })
    ->Args ({ 3, 1, 0, 0 })
    ->Args ({ 1, 0, 3, 0 })
    ->Args ({ 3, 1, 3, 1 });

// The heaviest sound (tests/scenes/WorstCaseScene.h, as the reference test and the suite
// play it) on its sixteen notes, and factory program 0 with one note: ns per sample and
// the real-time factor.
static void soundScene (benchmark::State& state)
{
    kv::Engine engine;
    const bool worst = state.range (0) != 0;
    if (worst)
        kv::scenes::setWorstCase (engine.params);
    else
        engine.params = kv::presets()[0].params;
    engine.prepare (48000.0);
    if (worst)
        for (int i = 0; i < kv::scenes::worstCaseNoteCount; ++i)
            engine.noteOn (1, kv::scenes::worstCaseNote (i), 0.8f);
    else
        engine.noteOn (1, 40, 0.8f);
    renderEachIteration (state, engine);
    state.counters["real_time_factor"] = benchmark::Counter ((double) state.iterations() / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK (soundScene)->ArgName ("worst")->Arg (1)->Arg (0);

// The same scenes over exactly one second, for instruction counts under callgrind
// (valgrind --tool=callgrind --toggle-collect='kv::Engine::render(float&, float&)').
static void soundSceneOneSecond (benchmark::State& state)
{
    soundScene (state);
}
BENCHMARK (soundSceneOneSecond)->ArgName ("worst")->Arg (1)->Arg (0)->Iterations (48000);

// The suite's comparison clip (16 overlapping notes over 10 s) through the engine alone,
// worst-case sound or program 0: what the peers are measured against, without the
// plug-in wrapper, for profiles and instruction counts. In runs, as the processor renders
// it: the samples between two note events (at most a 512-sample block) in one call of the
// run form; otherwise one call of the one-sample form per sample.
static void renderClip (benchmark::State& state, bool inRuns)
{
    namespace sc = kv::scenes;
    const bool worst = state.range (0) != 0;
    const auto total = (int64_t) (sc::clipSeconds * sc::clipSampleRate);
    sc::ClipNote notes[sc::clipNoteCount];
    for (int i = 0; i < sc::clipNoteCount; ++i)
        notes[i] = sc::clipNote (i);
    constexpr int64_t block = 512;
    float left[block], right[block];
    for (auto _ : state)
    {
        state.PauseTiming();
        kv::Engine engine;
        if (worst)
            sc::setWorstCase (engine.params);
        else
            engine.params = kv::presets()[0].params;
        engine.prepare (sc::clipSampleRate);
        state.ResumeTiming();
        for (int64_t t = 0; t < total;)
        {
            int64_t next = inRuns ? std::min (total, (t / block + 1) * block) : t + 1;
            for (const auto& n : notes)
            {
                if (n.start == t)
                    engine.noteOn (1, n.note, n.velocity);
                if (n.end == t)
                    engine.noteOff (1, n.note);
                if (n.start > t)
                    next = std::min (next, n.start);
                if (n.end > t)
                    next = std::min (next, n.end);
            }
            if (inRuns)
                engine.render (left, right, (int) (next - t));
            else
                engine.render (left[0], right[0]);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
            t = next;
        }
    }
    state.counters["real_time_factor"] = benchmark::Counter ((double) state.iterations() * sc::clipSeconds, benchmark::Counter::kIsRate);
}

static void soundClip (benchmark::State& state)
{
    renderClip (state, false);
}
BENCHMARK (soundClip)->ArgName ("worst")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// Against `soundClip`, shows what the run form saves per sample.
static void soundClipInRuns (benchmark::State& state)
{
    renderClip (state, true);
}
BENCHMARK (soundClipInRuns)->ArgName ("worst")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

#include "OverlappingClip.h"
#include "WorstCaseScene.h"
#include "engine/Engine.h"
#include "sounds/FactoryBank.h"

#include <benchmark/benchmark.h>

#include <algorithm>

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

// The suite's comparison clip as the processor renders it: the samples between two note
// events (at most a 512-sample block) in one call of the run form. Against `soundClip`,
// which calls the one-sample form, it shows what the run saves per sample.
static void soundClipInRuns (benchmark::State& state)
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
            int64_t next = std::min (total, (t / block + 1) * block);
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
            engine.render (left, right, (int) (next - t));
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
            t = next;
        }
    }
    state.counters["real_time_factor"] = benchmark::Counter ((double) state.iterations() * sc::clipSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK (soundClipInRuns)->ArgName ("worst")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

#include "sounds/FactoryBank.h"

#include <benchmark/benchmark.h>

#include <memory>

// One full build of the factory bank: recipes, signature sounds, voice factory and level
// pass, plus the 480 name copies. Paid once per process, on first use.
static void factoryBankBuild (benchmark::State& state)
{
    auto bank = std::make_unique<kv::FactoryBank>();
    for (auto _ : state)
    {
        *bank = kv::buildFactoryBank();
        benchmark::DoNotOptimize (bank->data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sound"] = benchmark::Counter (
        (double) state.iterations() * kv::numPresets, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (factoryBankBuild)->Unit (benchmark::kMicrosecond);

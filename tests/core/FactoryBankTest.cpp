/*
 * Tests the shared factory bank returned by kv::presets(): the order of its sounds and categories,
 * exact values of chosen sounds, the parameters no sound changes, value ranges, and a first use
 * from many threads. The helpers find a parameter by id through paramIndex and toValues, and a
 * preset by name. They compare floats by their bit patterns, so two values that differ by one ulp
 * still fail.
 */
#include "sounds/FactoryBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace
{
// An unknown id records a failure and returns 0, so the test goes on with the other cases.
float valueOf (const kv::Preset& preset, const char* id)
{
    const int index = kv::paramIndex (id);
    EXPECT_GE (index, 0) << id;
    return index < 0 ? 0.0f : kv::toValues (preset.params)[(size_t) index];
}

// A linear search by name. A missing name records a failure and returns the first preset, so the
// caller still gets a reference.
const kv::Preset& named (const char* name)
{
    const auto& bank = kv::presets();
    for (const auto& p : bank)
        if (p.name == name)
            return p;
    ADD_FAILURE() << "no preset " << name;
    return bank[0];
}

std::uint32_t bitsOf (float f)
{
    std::uint32_t u;
    std::memcpy (&u, &f, sizeof (u));
    return u;
}
} // namespace

// Sound i belongs to categoryNames[i / 10]; sound 124 falls in category 12, and sounds 110 to 119
// in category 11. The set has to end with 240 names, so no name may repeat.
TEST (FactoryBank, OrdersTwentyFourCategoriesOfTenUniqueNames)
{
    const auto& bank = kv::presets();
    EXPECT_EQ (bank[0].name, "Root Pressure");
    EXPECT_EQ (bank[124].name, "Midnight 303");
    EXPECT_EQ (bank[239].name, "Goa Dawn Reply");
    for (int i = 110; i < 120; ++i)
        EXPECT_EQ (bank[(size_t) i].category, "LFO Rhythms");

    std::set<std::string> names;
    for (int i = 0; i < kv::numPresets; ++i)
    {
        names.insert (bank[(size_t) i].name);
        EXPECT_EQ (bank[(size_t) i].category, kv::categoryNames[(size_t) (i / 10)]) << i;
    }
    EXPECT_EQ (names.size(), 240u);
}

// Values of single sounds, exact to the bit, after the whole build. Choices are their
// index; `arpOctaves` reads as count − 1 and `unison` as 0 (one voice) or 1 (three).
TEST (FactoryBank, SoundsCarryTheirExactValues)
{
    // One check: a preset name, a parameter id and the value expected to the bit.
    struct Case
    {
        const char* preset;
        const char* id;
        float expected;
    };
    const Case cases[] {
        // recipe only, then the level pass
        { "Root Pressure", "cutoff", 130.0f },
        { "Root Pressure", "morph", 0.08f },
        { "Root Pressure", "sub", 0.45f },
        { "Root Pressure", "delay", 0.0f },
        { "Root Pressure", "osc2", 0.0f },
        { "Root Pressure", "gain", 0.728f },
        { "Deep Circuit", "cutoff", 508.0f },
        { "Deep Circuit", "osc2", 1.0f },
        { "Deep Circuit", "lfoRate", 4.0f },
        { "Deep Circuit", "morph", 0.90999997f }, // (1 × 0.83) + 0.08, one ulp below 0.91f
        { "Crystal Steps", "arp", 1.0f },
        { "Crystal Steps", "arpRate", 0.0f },
        { "Crystal Steps", "arpOctaves", 0.0f },
        { "Crystal Steps", "filterSelect", 5.0f },
        { "Crystal Steps", "cutoff", 850.0f },
        { "Crystal Steps", "morph", 0.01f },
        // signature values over their recipe
        { "Low Forest Roll", "cutoff", 210.0f },
        { "Low Forest Roll", "decay", 0.055f },
        { "Low Forest Roll", "filterEnv", 0.35f },
        { "Midnight 303", "cutoff", 160.0f },
        { "Midnight 303", "filterSelect", 6.0f },
        { "Goa Dawn Reply", "arpOctaves", 1.0f },
        // signature, then adjustment: the adjustment wins where both set a field
        { "Binary Totem", "arpPattern", 7.0f },
        { "Binary Totem", "cutoff", 850.0f },
        { "Binary Totem", "filterSelect", 5.0f },
        { "Binary Totem", "sustain", 0.4f },
        { "Binary Totem", "release", 0.04f },
        { "Binary Totem", "waveBank", 1.0f },
        { "Binary Totem", "wavePosition", 0.5f },
        { "Binary Totem", "filterEnv", 0.7f },
        { "Binary Totem", "gain", 0.963200033f }, // 0.86 × 1.12 in single precision
        // voiced categories
        { "Photon Zap", "cutoff", 13000.0f },
        { "Photon Zap", "pitchEnv", 48.0f },
        { "Photon Zap", "pitchDecay", 0.028f },
        { "Photon Zap", "osc2", 3.0f },
        { "Photon Zap", "delay", 0.0f },
        { "Photon Zap", "space", 0.055f },
        { "Photon Zap", "gain", 0.98f },
        { "Astral Thread", "cutoff", 2480.0f },
        { "Astral Thread", "resonance", 0.67f },
        { "Astral Thread", "pitchEnv", 7.0f },
        { "Astral Thread", "filterEnv", -0.5f },
        { "Astral Thread", "detune", 0.24f },
        { "Astral Thread", "attack", 0.012f },
        { "Astral Thread", "lfoRate", 0.17f },
        { "Astral Thread", "glide", 0.0f },
        { "Astral Thread", "unison", 1.0f },
        { "Solar Bloom", "wavePosition", 0.900000036f }, // 9 × 0.1 in single precision
        { "Solar Bloom", "gain", 0.873599946f },        // 0.78 × 1.12
        { "Cave Ecosystem", "gain", 0.896f },
        // level pass floor and adjustments
        { "Cavern Breath", "gain", 0.72f },
        { "Spore Burst", "gain", 0.72f },
        { "Bioluminescence", "gain", 0.728f },
        { "Bioluminescence", "comb", 0.08f },
        { "Twisted Reed", "cutoff", 350.0f },
    };
    for (const auto& c : cases)
    {
        // valueOf goes through toValues, so choices and counts are read in their value form, as
        // the note above the test describes.
        const float actual = valueOf (named (c.preset), c.id);
        EXPECT_EQ (bitsOf (actual), bitsOf (c.expected))
            << c.preset << " " << c.id << ": " << actual << " vs " << c.expected;
    }
}

// Sounds 100 to 109 make up the Zaps category. Each of them must keep arpGate 0.65, one unison
// voice and an LFO rate of 2.
TEST (FactoryBank, VoicedSoundsKeepDefaultsTheirTemplatesDoNotSet)
{
    const auto& bank = kv::presets();
    for (int i = 100; i < 110; ++i)
    {
        EXPECT_EQ (bank[(size_t) i].category, "Zaps");
        EXPECT_EQ (bank[(size_t) i].params.arpGate, 0.65f) << i;
        EXPECT_EQ (bank[(size_t) i].params.unison, 1) << i;
        EXPECT_EQ (bank[(size_t) i].params.lfoRate, 2.0f) << i;
    }
}

// Each of these 39 ids must equal its spec's default in every preset.
TEST (FactoryBank, ParametersNoSoundNamesStayAtTheirDefaults)
{
    const char* untouched[] {
        "filterEnvMode", "filterAttack", "filterDecay", "filterSustain", "filterRelease", "delaySync", "delayDivision",
        "delayMs", "delayDamp", "chorusRate", "chorusDepth", "roomDecay", "roomDamp", "roomMode", "roomSize",
        "phaserMix", "phaserRate", "phaserDepth", "fxLowCut", "fxHighCut", "macroTone", "macroMotion", "macroSpace",
        "macroBite", "waveSet", "arpLatch", "driveMode", "lfo1Filter", "lfo1Pitch", "lfo1Morph", "lfo1Amp", "lfo1Pan",
        "lfo1FM", "lfo2Filter", "lfo2Pitch", "lfo2Morph", "lfo2Amp", "lfo2Pan", "lfo2FM",
    };
    // Checking the count makes a dropped or added id fail here.
    ASSERT_EQ (std::size (untouched), 39u);
    for (const auto& preset : kv::presets())
        for (const char* id : untouched)
        {
            const int index = kv::paramIndex (id);
            ASSERT_GE (index, 0) << id;
            EXPECT_EQ (valueOf (preset, id), kv::specs[(size_t) index].defaultValue) << preset.name << " " << id;
        }
}

// Every value must lie inside its spec's minimum and maximum, ends included. Beyond that, unison
// is 1 or 3 and gain lies between 0.72 and 0.98.
TEST (FactoryBank, EveryValueLiesInItsParameterRange)
{
    for (const auto& preset : kv::presets())
    {
        const auto values = kv::toValues (preset.params);
        for (int i = 0; i < kv::numParams; ++i)
        {
            const auto& spec = kv::specs[(size_t) i];
            EXPECT_GE (values[(size_t) i], spec.minimum) << preset.name << " " << spec.id;
            EXPECT_LE (values[(size_t) i], spec.maximum) << preset.name << " " << spec.id;
        }
        EXPECT_TRUE (preset.params.unison == 1 || preset.params.unison == 3) << preset.name;
        EXPECT_GE (preset.params.gain, 0.72f) << preset.name;
        EXPECT_LE (preset.params.gain, 0.98f) << preset.name;
    }
}

// Eight threads count down and then spin until the count reaches zero, so their first calls to
// presets() come close together. All of them must get the same address. A second bank built
// through buildFactoryBank must then match the shared one bit for bit and by name.
TEST (FactoryBank, FirstUseFromManyThreadsBuildsOneSharedDeterministicBank)
{
    constexpr int threadCount = 8;
    std::atomic<int> waiting { threadCount };
    std::vector<const kv::FactoryBank*> seen (threadCount, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&, t] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            seen[(size_t) t] = &kv::presets();
        });
    for (auto& t : threads)
        t.join();
    for (const auto* bank : seen)
        EXPECT_EQ (bank, &kv::presets());

    const auto fresh = std::make_unique<kv::FactoryBank> (kv::buildFactoryBank());
    for (int i = 0; i < kv::numPresets; ++i)
    {
        const auto a = kv::toValues ((*fresh)[(size_t) i].params);
        const auto b = kv::toValues (kv::presets()[(size_t) i].params);
        EXPECT_EQ (std::memcmp (a.data(), b.data(), sizeof (a)), 0) << i;
        EXPECT_EQ ((*fresh)[(size_t) i].name, kv::presets()[(size_t) i].name);
    }
}

/*
 * Stress tests that drive a whole `kv::Engine` at three sample rates and check after every sample
 * that the output and each voice's state stay finite and bounded. The first test uses whole
 * parameter sets at the minimum, the maximum, the defaults and a seeded random draw, and plays
 * every MIDI note. The second test moves one parameter at a time to either limit, and adds a loud
 * filter path for choice rows. `withValues` builds each `Params` from a chooser that is given
 * every table row, and `healthy` reports the first value that fails.
 */
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace
{
constexpr double rates[] { 44100.0, 48000.0, 96000.0 };

// Output finite and within the clamp; every voice's state finite and its filter and
// comb states within reach of a full-scale signal (a runaway filter shows up here first).
::testing::AssertionResult healthy (const kv::Engine& e, float l, float r, bool withComb = false)
{
    // The output must be finite and no louder than 1 on either side.
    if (! std::isfinite (l) || ! std::isfinite (r) || std::abs (l) > 1.0f || std::abs (r) > 1.0f)
        return ::testing::AssertionFailure() << "output " << l << ", " << r;
    for (int n = 0; n < kv::Engine::numVoices; ++n)
    {
        const auto v = e.voiceBank().voice (n);
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 2; ++i)
                if (! (std::abs (v.filterMain[s][i]) < 100.0f) || ! (std::abs (v.filterSide[s][i]) < 100.0f))
                    return ::testing::AssertionFailure() << "filter state " << v.filterMain[s][i] << ", " << v.filterSide[s][i];
        if (! std::isfinite (v.frequency) || ! std::isfinite (v.pitch) || ! std::isfinite (v.filterG) || ! std::isfinite (v.filterH) ||
            ! std::isfinite (v.ampEnv.level) || ! std::isfinite (v.filterEnvValue))
            return ::testing::AssertionFailure() << "voice state on note " << v.note;
        // The comb buffer is scanned only when `withComb` is set, which callers pass on the last
        // sample of each chord or run.
        for (int i = 0; withComb && i < kv::Voice::combLength; ++i)
            if (! (std::abs (v.combBuffer[i]) <= 1.0f))
                return ::testing::AssertionFailure() << "comb " << v.combBuffer[i];
    }
    return ::testing::AssertionSuccess();
}

// Plays all 128 notes as eight chords of sixteen, `samplesPerChord` each.
::testing::AssertionResult playAllNotes (kv::Engine& e, int samplesPerChord)
{
    for (int chord = 0; chord < 8; ++chord)
    {
        for (int i = 0; i < 16; ++i)
            e.noteOn (1 + i % 3, chord + 8 * i, 1.0f);
        for (int n = 0; n < samplesPerChord; ++n)
        {
            float l = 0.0f, r = 0.0f;
            e.render (l, r);
            if (auto ok = healthy (e, l, r, n == samplesPerChord - 1); ! ok)
                return ok << " in chord " << chord;
        }
        for (int i = 0; i < 16; ++i)
            e.noteOff (1 + i % 3, chord + 8 * i);
    }
    return ::testing::AssertionSuccess();
}

kv::Params withValues (const std::function<float (const kv::ParamSpec&, int)>& pick)
{
    kv::ParamValues values {};
    for (int i = 0; i < kv::numParams; ++i)
        values[(size_t) i] = pick (kv::specs[(size_t) i], i);
    // Every row is filled before conversion, so each field comes from the chooser.
    return kv::fromValues (values);
}
} // namespace

TEST (VoiceExtremes, WholeSettingsAtTheirLimitsAndAtRandomStayFiniteOnEveryNote)
{
    // The fixed seed 7 gives the same random settings on every run.
    std::mt19937 random (7);
    std::vector<std::pair<std::string, kv::Params>> settings {
        { "minimum", withValues ([] (const kv::ParamSpec& s, int) { return s.minimum; }) },
        { "maximum", withValues ([] (const kv::ParamSpec& s, int) { return s.maximum; }) },
        { "default", kv::Params {} },
    };
    for (int n = 0; n < 12; ++n)
        settings.push_back ({ "random " + std::to_string (n), withValues ([&] (const kv::ParamSpec& s, int) {
                                  const float u = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
                                  const float x = s.minimum + u * (s.maximum - s.minimum);
                                  // Choice rows are rounded to a whole index so that each random
                                  // draw names a real choice.
                                  return s.isChoice() ? std::round (x) : x;
                              }) });
    for (double rate : rates)
        for (const auto& [name, params] : settings)
        {
            kv::Engine e;
            e.params = params;
            e.prepare (rate);
            // 384 samples per chord give eight chords of sixteen notes at every rate.
            EXPECT_TRUE (playAllNotes (e, 384)) << name << " at " << rate;
        }
}

TEST (VoiceExtremes, EachParameterAtEachLimitStaysFinite)
{
    for (double rate : rates)
        for (int index = 0; index < kv::numParams; ++index)
            for (bool top : { false, true })
            {
                kv::Engine e;
                e.params = withValues (
                    [&] (const kv::ParamSpec& s, int i) { return i == index ? (top ? s.maximum : s.minimum) : s.defaultValue; });
                // Also the loudest voice path: open filter, full resonance, full drive.
                if (kv::specs[(size_t) index].isChoice())
                {
                    e.params.resonance = 0.95f;
                    e.params.drive = 1.0f;
                    e.params.noise = 0.5f;
                }
                e.prepare (rate);
                for (int i = 0; i < 16; ++i)
                    e.noteOn (1, i * 8 + (i % 8), 1.0f);
                bool ok = true;
                // The loop stops at the first unhealthy sample, so each row and limit reports at
                // most one failure.
                for (int n = 0; n < 768 && ok; ++n)
                {
                    float l = 0.0f, r = 0.0f;
                    e.render (l, r);
                    // The comb buffer is checked only on the final sample, 767.
                    auto result = healthy (e, l, r, n == 767);
                    ok = result;
                    EXPECT_TRUE (result) << kv::specs[(size_t) index].id << (top ? " max" : " min") << " at " << rate;
                }
            }
}

/*
 * Checks the engine's state variable filter and how a voice drives it. A helper feeds one filter
 * stage a sine and measures its steady gain, which is compared with the expected lowpass,
 * highpass, bandpass and resonance responses. The voice tests build a voice through VoiceRig with
 * chosen parameters and render it. They then read the voice's filterG and filterH to check the
 * cutoff clamp and the octave offsets from envelope, accent and tone. The last test checks whether
 * each filter selection filters the stereo side signal.
 */
#include "VoiceRig.h"
#include "engine/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <cmath>

using kvtest::VoiceRig;

namespace
{
enum Response
{
    low,
    band,
    high
};

// Steady-state gain in dB of one stage for a sine at `hz`.
double stageGainDb (Response r, double hz, double cutoff, float k, double rate = 48000.0)
{
    const auto c = kv::svfCoefficients (cutoff, rate, k);
    float state[2] {};
    double powerIn = 0.0, powerOut = 0.0;
    // Half a second of samples, 24000 at 48 kHz; only samples past n / 2 are measured, so the
    // start-up transient of the two integrator states is left out.
    const int n = (int) (rate * 0.5);
    for (int i = 0; i < n; ++i)
    {
        const float x = (float) std::sin (2.0 * M_PI * hz * i / rate);
        const auto o = kv::svfTick (state, x, c);
        const float y = r == low ? o.low : r == band ? o.band : o.high;
        if (i > n / 2)
        {
            powerIn += (double) x * x;
            powerOut += (double) y * y;
        }
    }
    // Ratio of summed powers over the same samples, in dB: a stage passing the sine at 0.707 of
    // its amplitude gives about -3.01.
    return 10.0 * std::log10 (powerOut / powerIn);
}
} // namespace

TEST (StateVariableFilter, ResponsesAtDcCutoffAndFourTimesCutoff)
{
    // k = sqrt 2 gives a Butterworth stage, whose lowpass and highpass are 3.01 dB down at the
    // cutoff.
    const float butterworth = (float) std::sqrt (2.0);
    const struct
    {
        Response r;
        double hz;
        double db;
        double tolerance;
    } cases[] {
        { low, 5.0, 0.0, 0.05 },       { low, 1000.0, -3.01, 0.05 }, { low, 4000.0, -24.1, 1.0 },   { high, 20.0, -68.0, 3.0 },
        { high, 1000.0, -3.01, 0.05 }, { high, 16000.0, 0.0, 0.2 },  { band, 1000.0, -3.01, 0.05 }, // the unnormalised bandpass peaks at
                                                                                                    // 1/k
    };
    // Expected figures follow 12 dB per octave: lowpass two octaves above the 1 kHz cutoff near
    // -24 dB, highpass at 20 Hz (5.6 octaves below) near -68 dB, with wider tolerances where the
    // slope is only approximate.
    for (const auto& c : cases)
        EXPECT_NEAR (stageGainDb (c.r, c.hz, 1000.0, butterworth), c.db, c.tolerance) << c.r << " at " << c.hz;
}

TEST (StateVariableFilter, FullResonanceStaysStableAndRingsAtCutoff)
{
    // resonanceDamping gives 2 - 1.85 x resonance with resonance clamped: 0.95 gives 2 - 1.7575 =
    // 0.2425, and 0 gives 2.
    EXPECT_FLOAT_EQ (kv::resonanceDamping (0.95f), 0.2425f);
    EXPECT_FLOAT_EQ (kv::resonanceDamping (3.0f), 0.2425f) << "resonance is limited to 0.95";
    EXPECT_FLOAT_EQ (kv::resonanceDamping (0.0f), 2.0f);
    const float k = kv::resonanceDamping (0.95f);
    // At the cutoff the lowpass gain is 1/k, about 12.3 dB for k = 0.2425.
    EXPECT_NEAR (stageGainDb (low, 1000.0, 1000.0, k), 20.0 * std::log10 (1.0 / k), 0.1);

    // At the top cutoff limit an impulse still dies away.
    const auto c = kv::svfCoefficients (0.4 * 48000.0, 48000.0, k);
    float state[2] {};
    float last = 0.0f;
    // One second after a unit impulse at 19.2 kHz with the least damping, both the output and the
    // two states must be below 1e-6.
    for (int i = 0; i < 48000; ++i)
        last = kv::svfTick (state, i == 0 ? 1.0f : 0.0f, c).low;
    EXPECT_LT (std::abs (last), 1e-6f);
    EXPECT_LT (std::abs (state[0]) + std::abs (state[1]), 1e-6f);
}

TEST (VoiceFilter, CutoffIsLimitedToItsRangeAtControlRate)
{
    const struct
    {
        double rate;
        float cutoff;
        float tone;
        double expectedHz;
    } cases[] {
        { 44100.0, 18000.0f, 0.0f, 17640.0 }, // 0.4 x sample rate
        { 96000.0, 18000.0f, 1.0f, 38400.0 },
        { 48000.0, 1000.0f, 0.0f, 1000.0 },
        { 48000.0, 25.0f, -1.0f, 25.0 },
    };
    // 18 kHz at 44.1 kHz clamps to 17640; at 96 kHz a tone of +1 lifts 18 kHz by 2.5 octaves to
    // about 101.8 kHz, clamped to 38400; at 25 Hz a tone of -1 would give about 4.4 Hz but stays
    // at the 25 Hz floor.
    for (const auto& c : cases)
    {
        VoiceRig rig (c.rate, [&] (kv::Params& p) {
            p.cutoff = c.cutoff;
            p.filterEnv = 0.0f;
            p.macroTone = c.tone;
        });
        rig.engine.noteOn (1, 60, 1.0f);
        rig.render();
        EXPECT_FLOAT_EQ (rig.voice().filterG, (float) std::tan (M_PI * c.expectedHz / c.rate)) << c.cutoff;
        const float g = rig.voice().filterG;
        const float k = kv::resonanceDamping (rig.engine.params.resonance);
        // filterH must be 1 / (1 + g(g + k)), with k taken from the engine's resonance parameter.
        EXPECT_FLOAT_EQ (rig.voice().filterH, 1.0f / (1.0f + g * (g + k)));
    }
}

TEST (VoiceFilter, EnvelopeAccentAndToneMoveTheCutoffInOctaves)
{
    const struct
    {
        float filterEnv, accent, accentFlag, tone;
        double octaves;
    } cases[] {
        { -5.0f, 0.0f, 0.0f, 0.0f, -5.0 },                                  // legacy decay starts at its full depth
        { 2.0f, 0.0f, 0.0f, 0.0f, 2.0 },   { 0.0f, 1.0f, 1.0f, 0.0f, 2.0 }, // accented step: 2 x accent
        { 0.0f, 1.0f, 0.0f, 0.0f, 0.0 },   { 0.0f, 0.0f, 0.0f, 0.4f, 1.0 }, // TONE: 2.5 octaves per unit
    };
    for (const auto& c : cases)
    {
        VoiceRig rig (48000.0, [&] (kv::Params& p) {
            p.cutoff = 2000.0f;
            p.filterEnv = c.filterEnv;
            p.accent = c.accent;
            p.macroTone = c.tone;
            p.decay = 4.0f;
        });
        rig.engine.noteOn (1, 60, 1.0f);
        // accentFlag 1 marks the step accented; with the flag at 0, accent alone moves nothing.
        rig.engine.retargetVoice (0, 60, 1.0f, c.accentFlag);
        rig.render();
        const double envNow = rig.voice().filterEnvValue;
        // A non-zero filterEnv offset is scaled by the envelope's value after rendering, already
        // decayed from 1; in the other cases the full octave count applies.
        const double octaves = c.octaves * (c.filterEnv != 0.0f ? envNow : 1.0);
        // atan(g) x 48000 / pi inverts g = tan(pi fc / fs), so the check is in Hz; tone 0.4 gives
        // 2000 x 2 = 4000 Hz.
        EXPECT_NEAR (std::atan ((double) rig.voice().filterG) * 48000.0 / M_PI, 2000.0 * std::pow (2.0, octaves), 0.05)
            << c.filterEnv << " " << c.accent << " " << c.tone;
    }
}

TEST (VoiceFilter, SelectableModesFilterTheSideSignalAndLegacyLeavesItDry)
{
    // Triple unison, a hard-panned side: with the side filtered by a 24 dB highpass far
    // above the note, left and right agree; with the legacy lowpass the side stays and
    // the channels differ.
    auto sideEnergy = [] (int filterSelect) {
        VoiceRig rig (48000.0, [&] (kv::Params& p) {
            p.unison = 3;
            p.filterSelect = filterSelect;
            p.cutoff = 18000.0f;
            p.filterEnv = 0.0f;
            p.sub = 0.0f;
            p.morph = 1.0f;
            p.mix = 0.0f;
        });
        rig.engine.noteOn (1, 36, 1.0f);
        double e = 0.0;
        for (int i = 0; i < 4800; ++i)
        {
            const auto [l, r] = rig.render();
            // r - l holds only what differs between the channels, so its summed square over 4800
            // samples (0.1 s) measures the side.
            e += (double) (r - l) * (r - l);
        }
        return e;
    };
    // Legacy select 0 must leave audible side energy, so the two comparisons below have something
    // to measure against.
    EXPECT_GT (sideEnergy (0), 1e-3);
    EXPECT_LT (sideEnergy (4), sideEnergy (0) * 1e-3); // HP 24 at 18 kHz removes the side
    EXPECT_GT (sideEnergy (1), sideEnergy (0) * 0.5);  // LP 12 at 18 kHz keeps it
}

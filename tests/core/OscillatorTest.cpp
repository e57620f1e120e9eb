/*
 * Checks the oscillator code of a single voice against values worked out by hand or by the
 * standard library. A VoiceBank is started at a chosen frequency, and each call to
 * renderOscillators makes one sample and advances the voice's phases. The tests read those phases
 * before each call, so they can predict the sample the call returns. Other tests check the classic
 * shape function and pitch steps on their own. Some tests drive a whole engine through VoiceRig,
 * to check the frequency limit, pitch bend and how often noise is drawn.
 */
#include "VoiceRig.h"
#include "engine/Oscillators.h"
#include "engine/SpectralTable.h"
#include "engine/VoiceOscillators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using kv::osc::classicShape;

namespace
{
// A bank whose voice 0 is at its start phases with control-rate steps for `hz` at 48 kHz.
std::unique_ptr<kv::VoiceBank> startedVoice (double hz, int osc2 = 0, int copies = 1, float detune = 0.0f)
{
    auto v = std::make_unique<kv::VoiceBank>();
    const int i = v->start (1, 69, 1.0f);
    EXPECT_EQ (i, 0);
    // Overrides the pitch set by note 69 with a fractional note number, so any frequency can be
    // asked for: 220 Hz gives 69 + 12·log2(0.5) = 57.0. The steps are derived from this pitch by
    // updateVoicePitch.
    v->lanes().pitch[i] = (float) (69.0 + 12.0 * std::log2 (hz / 440.0));
    kv::PitchInputs in;
    in.osc2 = osc2;
    in.copies = copies;
    in.detune = detune;
    kv::updateVoicePitch (*v, i, in);
    return v;
}

kv::OscillatorInputs classicInputs()
{
    kv::OscillatorInputs in;
    // Current and previous family point at the same table, so a fade between them reads the same
    // data.
    in.family = in.previousFamily = kv::SpectralTable::data (0);
    return in;
}

// Share of the power that lies off the harmonics of a tone with an integer number of
// cycles in the buffer: the aliased partials.
double aliasedShare (const std::vector<float>& x, int cycles)
{
    const int n = (int) x.size();
    double harmonic = 0.0, other = 0.0;
    for (int bin = 1; bin < n / 2; ++bin)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            re += x[(size_t) i] * std::cos (2.0 * M_PI * bin * i / n);
            im += x[(size_t) i] * std::sin (2.0 * M_PI * bin * i / n);
        }
        (bin % cycles == 0 ? harmonic : other) += re * re + im * im;
    }
    return other / harmonic;
}
} // namespace

TEST (ClassicShape, MorphsFromSawThroughSquareToSine)
{
    // With t = 0.01 the correction only reaches 0.01 into each side of the edges at 0, 0.5 and 1.
    // So the cases at 0.1, 0.25 and 0.75 read the plain shapes: halfway from saw to square at 0.25
    // is −0.5 + 0.5·(1 − (−0.5)) = 0.25. At p = 0 the saw is −1 − blep(0) = −1 + 1 = 0.
    const double t = 0.01;
    const struct
    {
        double x, p, expected;
    } cases[] {
        { 0.0, 0.25, -0.5 }, // saw
        { 0.0, 0.75, 0.5 },
        { 0.5, 0.25, 1.0 }, // square
        { 0.5, 0.75, -1.0 },
        { 0.25, 0.25, 0.25 }, // halfway saw to square
        { 1.0, 0.1, std::sin (0.2 * M_PI) },
        { 0.75, 0.1, 1.0 + 0.5 * (std::sin (0.2 * M_PI) - 1.0) },
        { 0.0, 0.0, 0.0 }, // the corrected edge sits at the midpoint
        { 0.0, 1.0 - 1e-12, 0.0 },
        { 0.5, 0.5, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (classicShape (c.x, c.p, t), c.expected, 1e-6) << c.x << " at " << c.p;
}

TEST (ClassicShape, PolynomialStepsCutAliasingOfTheSaw)
{
    const int n = 1600, cycles = 147; // 4410 Hz at 48 kHz
    // 147 / 1600 = 0.091875 cycles per sample, so the saw has many harmonics above the Nyquist bin
    // of 800 to alias.
    const double step = (double) cycles / n;
    std::vector<float> corrected ((size_t) n), naive ((size_t) n);
    double p = 0.0;
    for (int i = 0; i < n; ++i)
    {
        corrected[(size_t) i] = classicShape (0.0, p, step);
        naive[(size_t) i] = (float) (2.0 * p - 1.0);
        p = kv::osc::wrap (p + step);
    }
    const double correctedDb = 10.0 * std::log10 (aliasedShare (corrected, cycles));
    const double naiveDb = 10.0 * std::log10 (aliasedShare (naive, cycles));
    // The corrected saw must keep at least 10 dB less power off the harmonics than the naive one.
    EXPECT_LT (correctedDb, naiveDb - 10.0) << correctedDb << " vs " << naiveDb;
}

TEST (VoicePitch, Osc2IntervalsAndUnisonSpread)
{
    const struct
    {
        int osc2, copies;
        float detune;
        double osc2Ratio, upperCopyRatio;
    } cases[] {
        { 0, 1, 0.0f, std::pow (2.0, 0.07 / 12.0), 1.0 }, // "Dual": 7 cents
        { 1, 1, 0.0f, 2.0, 1.0 },
        { 2, 1, 0.0f, std::pow (2.0, 7.0 / 12.0), 1.0 }, // "Fifth"
        { 3, 1, 0.0f, std::pow (2.0, 0.07 / 12.0), 1.0 },
        { 0, 3, 1.0f, std::pow (2.0, 0.07 / 12.0), std::pow (2.0, 0.35 / 12.0) },
        { 0, 3, 0.5f, std::pow (2.0, 0.07 / 12.0), std::pow (2.0, 0.175 / 12.0) },
    };
    for (const auto& c : cases)
    {
        auto v = startedVoice (220.0, c.osc2, c.copies, c.detune);
        EXPECT_NEAR (v->lanes().osc1Step[0][0], 220.0 / 48000.0 / (c.copies == 3 ? c.upperCopyRatio : 1.0), 1e-12);
        EXPECT_NEAR (v->lanes().osc2Step[0][0] / v->lanes().osc1Step[0][0], c.osc2Ratio, 1e-12);
        if (c.copies == 3)
            EXPECT_NEAR (v->lanes().osc1Step[2][0] / v->lanes().osc1Step[1][0], c.upperCopyRatio, 1e-12);
        else
            EXPECT_EQ (v->lanes().osc1Step[1][0], 0.0) << "a single copy computes copy 0 only";
        // The shapes read the steps' inverses, kept beside them.
        for (int j = 0; j < c.copies; ++j)
        {
            EXPECT_EQ (v->lanes().osc1StepInverse[j][0], kv::osc::stepInverse (v->lanes().osc1Step[j][0])) << "copy " << j;
            EXPECT_EQ (v->lanes().osc2StepInverse[j][0], kv::osc::stepInverse (v->lanes().osc2Step[j][0])) << "copy " << j;
        }
    }
}

TEST (VoicePitch, FrequencyStopsAtEighteenPercentOfTheRate)
{
    // Note 127 is 440·2^(58/12) ≈ 12543.9 Hz. That is above 0.18 × 44100 = 7938 and 0.18 × 48000 =
    // 8640, so those rates clamp it. At 96 kHz the limit is 17280, so it passes unchanged. Osc 2
    // an octave up with full detune must still stay at or below 0.2 cycles per sample. Unclamped,
    // 2 × 12543.9 / 96000 would be about 0.26.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        kvtest::VoiceRig rig (rate, [] (kv::Params& p) {
            p.osc2 = 1;
            p.unison = 3;
            p.detune = 1.0f;
        });
        rig.engine.noteOn (1, 127, 1.0f);
        rig.render();
        EXPECT_DOUBLE_EQ (rig.voice().frequency, std::min (440.0 * std::pow (2.0, 58.0 / 12.0), 0.18 * rate));
        for (int j = 0; j < 3; ++j)
            EXPECT_LE (rig.voice().osc2Step[j], 0.2);
    }
    kvtest::VoiceRig rig (48000.0);
    // The expectation reads this channel-1 bend as two semitones: note 67 + 2 = 69 gives 440 Hz.
    rig.engine.pitchBend[0] = 2.0f;
    rig.engine.noteOn (1, 67, 1.0f);
    rig.render();
    EXPECT_NEAR (rig.voice().frequency, 440.0, 1e-9) << "bend of the voice's channel";
}

TEST (Oscillators, FmWithNoIndexIsAPlainSineAndOsc2IsNeverHeard)
{
    auto v = startedVoice (440.0, 3);
    auto in = classicInputs();
    in.fm = true;
    in.mix = 0.0f;
    in.fmAmount = 0.0f;
    in.morph = 0.37f;
    uint32_t noise = 1;
    for (int i = 0; i < 64; ++i)
    {
        // The phase is read before each call because renderOscillators advances it, so the
        // expected sine uses the phase the sample was made at.
        const double p = v->lanes().osc1Phase[0][0];
        EXPECT_NEAR (kv::renderOscillators (*v, 0, in, noise).source, std::sin (2.0 * M_PI * p), 1e-6);
    }
}

TEST (Oscillators, MorphOneGivesASineAgainstASawOnOsc2)
{
    auto v = startedVoice (440.0);
    auto in = classicInputs();
    in.morph = 1.0f;
    for (float mix : { 0.0f, 1.0f })
    {
        in.mix = mix;
        uint32_t noise = 1;
        for (int i = 0; i < 64; ++i)
        {
            const double p1 = v->lanes().osc1Phase[0][0], p2 = v->lanes().osc2Phase[0][0];
            // Mix 1 hears only osc 2, and it stays a corrected saw even though morph is 1.
            const double expected = mix == 0.0f ? std::sin (2.0 * M_PI * p1) : classicShape (0.0, p2, v->lanes().osc2Step[0][0]);
            EXPECT_NEAR (kv::renderOscillators (*v, 0, in, noise).source, expected, 1e-6);
        }
    }
}

TEST (Oscillators, TripleUnisonMakesASideSignalEvenWithoutDetune)
{
    for (int copies : { 1, 3 })
    {
        auto v = startedVoice (220.0, 0, copies, 0.0f);
        auto in = classicInputs();
        in.copies = copies;
        uint32_t noise = 1;
        double sideEnergy = 0.0;
        for (int i = 0; i < 480; ++i)
        {
            const float side = kv::renderOscillators (*v, 0, in, noise).side;
            sideEnergy += (double) side * side;
        }
        if (copies == 1)
            EXPECT_EQ (sideEnergy, 0.0);
        else
            EXPECT_GT (sideEnergy, 1.0);
    }
}

TEST (Oscillators, SpectralPositionInterpolatesBetweenNeighbouringFrames)
{
    const float* family = kv::SpectralTable::data (2);
    // Table layout as indexed here: frames, then band levels within a frame, then stride samples
    // per level.
    auto at = [&] (int frame, int index) { return family[(frame * kv::SpectralTable::levels + 0) * kv::SpectralTable::stride + index]; };
    const struct
    {
        float position;
        int f0, f1;
        float frac;
    } cases[] { { 1.0f, 5, 5, 0.0f }, { 0.5f, 2, 3, 0.5f }, { 0.0f, 0, 1, 0.0f }, { 0.9f, 4, 5, 0.5f } };
    for (const auto& c : cases)
    {
        auto v = startedVoice (50.0); // band level 0
        // 300.25 of a 1024-sample cycle reads sample 300, a quarter of the way toward 301.
        v->lanes().osc1Phase[0][0] = 300.25 / 1024.0;
        auto in = classicInputs();
        in.family = in.previousFamily = family;
        in.bank = 1.0f;
        in.mix = 0.0f;
        in.position = c.position;
        uint32_t noise = 1;
        auto frameValue = [&] (int f) { return at (f, 300) + (at (f, 301) - at (f, 300)) * 0.25f; };
        const float expected = frameValue (c.f0) + (frameValue (c.f1) - frameValue (c.f0)) * c.frac;
        EXPECT_NEAR (kv::renderOscillators (*v, 0, in, noise).source, expected, 1e-5) << c.position;
    }
}

TEST (Oscillators, SubAndNoiseAddToTheSource)
{
    auto v = startedVoice (440.0);
    auto in = classicInputs();
    in.morph = 1.0f;
    in.mix = 0.0f;
    in.sub = 0.5f;
    in.noise = 0.25f;
    v->lanes().subPhase[0] = 0.125;
    // The copy steps a second generator from the same state, so the one draw can be predicted and
    // the state compared after the call.
    uint32_t state = 0x87654321u, reference = state;
    const float noise = kv::osc::whiteNoise (reference) * 0.25f;
    // Sub at phase 0.125 gives sin(2π·0.125) = sin(π/4), scaled by the sub level of 0.5.
    const float expected = 0.0f /* osc 1 at phase 0 */ + 0.5f * (float) std::sin (M_PI / 4.0) + noise;
    EXPECT_NEAR (kv::renderOscillators (*v, 0, in, state).source, expected, 1e-6);
    EXPECT_EQ (state, reference);
    EXPECT_DOUBLE_EQ (v->lanes().subPhase[0], 0.125 + 440.0 / 96000.0) << "one octave down";
}

TEST (Oscillators, EverySoundingVoiceDrawsNoiseOncePerSampleIncludingItsLast)
{
    kvtest::VoiceRig rig (48000.0, [] (kv::Params& p) {
        p.noise = 0.5f;
        p.release = 0.01f;
        p.lfoShape = 0;
    });
    rig.engine.noteOn (1, 60, 1.0f);
    rig.engine.noteOn (1, 64, 1.0f);
    rig.engine.noteOn (1, 67, 1.0f);
    int draws = 0;
    for (int i = 0; i < 2000; ++i)
    {
        if (i == 100)
            rig.engine.noteOff (1, 64);
        // Voices are counted before each render, so a releasing voice's last sounding sample
        // counts as a draw.
        for (const auto& v : rig.engine.voiceBank().voices())
            draws += v.sounding() ? 1 : 0;
        rig.render();
    }
    EXPECT_FALSE (rig.voice (1).sounding());
    // The engine's state must equal the seed stepped once per counted draw, so no voice may skip a
    // draw or take two.
    uint32_t expected = 0x87654321u;
    for (int i = 0; i < draws; ++i)
        kv::osc::whiteNoise (expected);
    EXPECT_EQ (rig.engine.randomState, expected);
}

TEST (ClassicShape, CycleSineMatchesTheLibraryFarBelowFloatResolution)
{
    double worst = 0.0;
    for (double p = -3.0; p < 3.0; p += 0.0001237)
        worst = std::max (worst, std::abs (kv::osc::sinCycles (p) - std::sin (2.0 * M_PI * p)));
    EXPECT_LT (worst, 1e-11);
    // Zero must come out as exactly 0, not merely near it.
    EXPECT_EQ (kv::osc::sinCycles (0.0), 0.0);
    EXPECT_NEAR (kv::osc::sinCycles (0.25), 1.0, 1e-12);
}

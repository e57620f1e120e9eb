// A whole voice against a plain, independent transcription of its formulas, sample for
// sample: envelopes, zap and glide, control-rate pitch and cutoff every 16 samples,
// three detuned copies of both oscillators, sub, noise, filter, comb, drive and pan.

#include "engine/SpectralTable.h"
#include "engine/VoiceSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;

// State of the one reference voice, advanced only by referenceSample and kept apart from the
// engine's VoiceBank.
struct Reference
{
    // Voice state
    double p1[3] { 0.0, 0.21, 0.47 }, p2[3] { 0.13, 0.38, 0.69 }, t1[3] {}, t2[3] {}, sub = 0.0, freq = 440.0;
    // fenv and zap start at 1 and shrink by a constant factor each sample; g and h are first set
    // on sample 0.
    float level = 0.0f, fenv = 1.0f, zap = 1.0f, pitch = 0.0f, g = 0.1f, h = 1.0f;
    // stage is compared with the engine's amp stage each sample: 0 idle, 1 attack, 2 decay, 3
    // sustain, 4 release; counter triggers the control update on multiples of 16.
    int stage = 1, counter = 0, releaseCount = 0;
    float releaseStep = 0.0f;
    // Two stacked stages each for the main and side paths, two integrator states per stage.
    float s[2][2] {}, side[2][2] {};
    float comb[2048] {};
    // Masked with 2047, so writes wrap around the 2048-entry ring.
    unsigned combWrite = 0;
    // Same seed as the generator the test passes to the engine, so both produce the same noise.
    uint32_t rng = 0x87654321u;
    int note = 0;
};

// Fractional part in [0, 1), also for negative x: fr(-0.25) = 0.75.
double fr (double x)
{
    return x - std::floor (x);
}

// Polynomial step correction for a jump at phase 0, with t the phase increment: -1 at u = 0 rising
// to 0 at u = t, and from 0 at u = 1 - t up to 1 at u = 1; zero elsewhere.
double blep (double u, double t)
{
    if (u < t)
        return 2 * (u / t) - (u / t) * (u / t) - 1;
    if (u > 1 - t)
        return ((u - 1) / t) * ((u - 1) / t) + 2 * ((u - 1) / t) + 1;
    return 0;
}

// Morphs with x: 0 a corrected saw, 0.5 a square, 1 or more a pure sine, each half blended
// linearly, so x = 0.25 is half saw and half square.
float shape (double x, double p, double t)
{
    if (x >= 1)
        return (float) std::sin (2 * pi * p);
    double sq = (p < 0.5 ? 1.0 : -1.0) + blep (p, t) - blep (fr (p + 0.5), t);
    if (x < 0.5)
    {
        double saw = (2 * p - 1) - blep (p, t);
        return (float) (saw + 2 * x * (sq - saw));
    }
    return (float) (sq + 2 * (x - 0.5) * (std::sin (2 * pi * p) - sq));
}

// Trapezoidal state-variable stage: bp and lp come from the two states, each state then becomes
// twice its output minus its old value, and hp is the remaining input; h must be 1 / (1 + g(g +
// k)).
void svf (float st[2], float in, float g, float h, float k, float& lp, float& bp, float& hp)
{
    bp = h * (st[0] + g * (in - st[1]));
    lp = st[1] + g * bp;
    st[0] = 2 * bp - st[0];
    st[1] = 2 * lp - st[1];
    hp = in - k * bp - lp;
}

// Rows sit at (frame x 5 + level) x 1025 floats; the extra entry keeps i + 1 inside the row.
// Reading interpolates within a row, then between frames: position 0.45 gives q = 2.25, frames 2
// and 3, a quarter of the way.
float spectral (int family, double phase, int level, float position)
{
    const float* t = kv::SpectralTable::data (family);
    float q = position * 5;
    // At position 1, q = 5 and f1 is capped at 5, so frame 5 is read alone.
    int f0 = (int) q, f1 = std::min (f0, 4) + 1;
    float ff = q - f0;
    double rp = fr (phase) * 1024;
    int i = (int) rp;
    float sf = (float) (rp - i);
    auto fv = [&] (int f) {
        const float* x = t + (f * 5 + level) * 1025;
        return x[i] + (x[i + 1] - x[i]) * sf;
    };
    return fv (f0) + (fv (f1) - fv (f0)) * ff;
}

// Inputs held fixed for a whole run: parameters, modulation sums, the bank blend (0 classic, 1
// spectral) with its family crossfade, and the smoothed morph, position and cutoff.
struct Setup
{
    kv::Params p;
    kv::ModFrame frame;
    float bank = 0.0f, familyFade = 1.0f;
    int family = 0, previousFamily = 0;
    float morphSmooth = 0.3f, positionSmooth = 0.45f, cutoffSmooth = 900.0f;
};

// Renders the reference voice for one sample; returns left and right.
std::pair<float, float> referenceSample (Reference& r, const Setup& su, double fs, const float* bend, bool releaseNow)
{
    const auto& p = su.p;
    const auto& m = su.frame.sums;
    const float decayC = (float) std::exp (-1.0 / (fs * std::max (p.decay, 0.01f)));
    const float zapC = (float) std::exp (-1.0 / (fs * std::max (p.pitchDecay, 0.01f)));
    const float glideC = p.glide > 0 ? (float) (1.0 - std::exp (-1.0 / (fs * p.glide))) : 1.0f;

    // Release starts at most once, never from idle: equal steps over ceil(release x fs) samples,
    // at least one; 0.03 s at 48 kHz gives 1440.
    if (releaseNow && r.stage != 0 && r.stage != 4)
    {
        r.stage = 4;
        r.releaseCount = (int) std::ceil (std::max (p.release * fs, 1.0));
        r.releaseStep = r.level / r.releaseCount;
    }
    if (r.stage == 1)
    {
        // Attack rises 1 / (attack x fs) per sample: 0.01 s at 48 kHz reaches 1 after 480 samples.
        r.level += (float) (1.0 / std::max (p.attack * fs, 1.0));
        if (r.level >= 1)
            r.level = 1, r.stage = 2;
    }
    else if (r.stage == 2)
    {
        r.level -= (float) ((1.0 - p.sustain) / std::max (p.decay * fs, 1.0));
        if (r.level <= p.sustain)
            r.level = p.sustain, r.stage = 3;
    }
    else if (r.stage == 3)
        r.level = p.sustain;
    else if (r.stage == 4)
    {
        // The stage ends on the last counted step even if rounding leaves level above zero.
        bool last = r.releaseCount < 2;
        r.level -= r.releaseStep;
        r.releaseCount--;
        if (last || r.level <= 0)
            r.level = 0, r.stage = 0;
    }
    // m[3] scales the envelope by 1 + 0.8 x m[3], kept in [0, 1.8]; 0.2 gives 1.16.
    float gain = r.level * 1.0f * std::clamp (1 + 0.8f * m[3], 0.0f, 1.8f);
    r.fenv *= decayC;
    r.zap *= zapC;
    r.pitch += (r.note - r.pitch) * glideC;

    const int count = p.unison;
    // Resonance 0.6 gives k = 2 - 1.11 = 0.89.
    const float k = 2 - 1.85f * std::clamp (p.resonance, 0.0f, 0.95f);
    if (r.counter % 16 == 0)
    {
        // Semitones from A4: glided pitch, zap times pitchEnv, 7 per unit of m[1], plus the first
        // bend entry; capped at 0.18 x fs.
        double st = (r.pitch - 69.0) + r.zap * p.pitchEnv + 7.0 * m[1] + bend[0];
        r.freq = std::min (440 * std::pow (2.0, st / 12), 0.18 * fs);
        // Second oscillator's interval in octaves: osc2 1 an octave, 2 seven semitones, otherwise
        // 0.07 semitones.
        double e = p.osc2 == 1 ? 1.0 : p.osc2 == 2 ? 7.0 / 12 : 0.07 / 12;
        for (int j = 0; j < count; ++j)
        {
            // Three copies spread by detune x 0.35 semitones: detune 0.6 gives -0.21, 0 and +0.21;
            // increments are capped at 0.2 cycles per sample.
            double off = count == 3 ? (j - 1) * p.detune * 0.35 : 0.0;
            r.t1[j] = std::min (r.freq * std::pow (2.0, off / 12) / fs, 0.2);
            r.t2[j] = std::min (r.t1[j] * std::pow (2.0, e), 0.2);
        }
        // Cutoff octaves: 2.5 per unit of tone, fenv x filterEnv, 3 per unit of m[0]; clamped to
        // [25 Hz, 0.4 x fs] before computing g and h.
        double fc = su.cutoffSmooth * std::pow (2.0, 2.5 * p.macroTone + r.fenv * p.filterEnv + 3 * m[0]);
        fc = std::clamp (fc, 25.0, 0.4 * fs);
        r.g = (float) std::tan (pi * fc / fs);
        r.h = (float) (1 / (1 + (double) r.g * (r.g + k)));
    }
    r.counter++;

    float main = 0, sideSum = 0;
    for (int j = 0; j < count; ++j)
    {
        float mm = std::clamp (m[2] * 0.45f + su.morphSmooth, 0.0f, 1.0f);
        float w = shape (1 - mm, r.p2[j], r.t2[j]);
        float fm = std::clamp (p.mix + 0.5f * m[5] + 0.35f * p.macroBite, 0.0f, 1.0f);
        bool isFm = p.osc2 == 3;
        float spec = 0, classic = 0;
        if (su.bank > 0)
        {
            double s1 = r.t1[j];
            // Lowest level whose 2^(5 - level) x increment is at most 0.4: increment 0.01 gives
            // level 0, 0.02 gives level 1.
            int lvl = 32 * s1 <= 0.4 ? 0 : 16 * s1 <= 0.4 ? 1 : 8 * s1 <= 0.4 ? 2 : 4 * s1 <= 0.4 ? 3 : 4;
            float pos = std::clamp (m[2] * 0.45f + su.positionSmooth, 0.0f, 1.0f);
            double off = isFm ? 4 * fm * w / (2 * pi) : 0.0;
            spec = spectral (su.family, r.p1[j] + off, lvl, pos);
            if (su.familyFade < 1)
            {
                float prev = spectral (su.previousFamily, r.p1[j] + off, lvl, pos);
                spec = prev + (spec - prev) * su.familyFade;
            }
        }
        if (su.bank < 1)
            classic = isFm ? (float) std::sin (2 * pi * r.p1[j] + 4 * fm * w) : shape (mm, r.p1[j], r.t1[j]);
        float o = su.bank >= 1 ? spec : su.bank == 0 ? classic : classic + (spec - classic) * su.bank;
        // Outside FM, mix crossfades towards the second oscillator; in FM it feeds the modulation
        // depth instead.
        if (! isFm)
            o = o * (1 - p.mix) + w * p.mix;
        r.p1[j] = fr (r.p1[j] + r.t1[j]);
        r.p2[j] = fr (r.p2[j] + r.t2[j]);
        main += o / count;
        // Only the outer copies feed the side, with opposite signs.
        if (count == 3)
            sideSum += (j - 1) * o * 0.25f / count;
    }
    float subv = (float) std::sin (2 * pi * r.sub) * p.sub;
    // The sub runs at half the voice frequency.
    r.sub = fr (r.sub + r.freq / (2 * fs));
    uint32_t x = r.rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    r.rng = x;
    // The new state mapped onto [-1, 1) is the noise.
    float noise = (float) (x * std::pow (2.0, -31) - 1) * p.noise;
    float in = main + subv + noise;

    // "Acid 24" main path (legacy), side path unfiltered; or "BP 24" on both.
    float y, side = sideSum, lp, bp, hp;
    // Matches busySetup's filterMode 1: two lowpass stages with tanh between them, driven by 1 + 2
    // x driveEff.
    if (p.filterSelect == 0)
    {
        svf (r.s[0], in, r.g, r.h, k, lp, bp, hp);
        svf (r.s[1], std::tanh (lp * (1 + 2 * su.frame.driveEff)), r.g, r.h, k, lp, bp, hp);
        y = lp;
    }
    else
    {
        svf (r.s[0], in, r.g, r.h, k, lp, bp, hp);
        svf (r.s[1], bp, r.g, r.h, k, lp, bp, hp);
        y = bp;
        svf (r.side[0], side, r.g, r.h, k, lp, bp, hp);
        svf (r.side[1], bp, r.g, r.h, k, lp, bp, hp);
        side = bp;
    }
    // Comb delay is one period, clamped to 2..2046 samples: 440 Hz at 48 kHz gives 109.
    int d = (int) std::clamp (fs / r.freq, 2.0, 2046.0);
    float z = r.comb[(r.combWrite - d) & 2047];
    r.comb[r.combWrite & 2047] = std::tanh (0.62f * z + y);
    r.combWrite = (r.combWrite + 1) & 2047;
    y = y + p.comb * z;
    y = y * (1 + 5 * su.frame.driveEff);
    // Triangle fold: unchanged on [-1, 1], reflected beyond, so 1.5 becomes 0.5.
    y = (float) (2 / pi * std::asin (std::sin (pi * y / 2)));
    // m[4] = 0.3 gives pan 0.24; the side is added at 0.15 on the right and subtracted on the
    // left.
    float pan = std::clamp (0.8f * m[4], -0.9f, 0.9f);
    float sv = 0.15f * side;
    return { (1 - pan) * (y - sv) * gain * 0.17f, (1 + pan) * (y + sv) * gain * 0.17f };
}

void compareWithReference (const Setup& su, double fs)
{
    const float bend[16] { 0.5f };
    auto bank = std::make_unique<kv::VoiceBank>();
    const int i = bank->start (1, 45, 1.0f);
    auto& lanes = bank->lanes();
    auto r = std::make_unique<Reference>();
    r->note = 45;
    r->pitch = 45.0f;

    const float decayC = (float) std::exp (-1.0 / (fs * std::max (su.p.decay, 0.01f)));
    const float zapC = (float) std::exp (-1.0 / (fs * std::max (su.p.pitchDecay, 0.01f)));
    const float glideC = (float) (1.0 - std::exp (-1.0 / (fs * su.p.glide)));
    const auto ctx = kv::formVoiceFrame (su.p, su.frame,
                                         { fs, bend, su.cutoffSmooth, su.morphSmooth, su.positionSmooth, su.bank, su.family,
                                           su.previousFamily, su.familyFade, decayC, zapC, glideC });
    uint32_t rng = 0x87654321u;
    double worst = 0.0;
    int n = 0;
    // At least 10 samples, then until the reference envelope is idle, at most 6000.
    for (; n < 6000 && (n < 10 || r->stage != 0); ++n)
    {
        if (n == 700)
        {
            bank->record (i).note = r->note = 52; // a slide: glide carries the pitch over
            lanes.target[i] = 52.0f;
        }
        const bool releaseNow = n == 3000;
        if (releaseNow && bank->sounding (i))
        {
            // The engine's release is written into the lanes with the same count and step the
            // reference uses.
            lanes.amp.stage[i] = kv::Envelope::release;
            lanes.amp.releaseSamples[i] = (int) std::ceil (std::max (su.p.release * fs, 1.0));
            lanes.amp.releaseStep[i] = lanes.amp.level[i] / (float) lanes.amp.releaseSamples[i];
        }
        float l = 0.0f, rr = 0.0f;
        kv::renderVoiceSample (*bank, i, ctx, rng, l, rr);
        const auto [el, er] = referenceSample (*r, su, fs, bend, releaseNow);
        worst = std::max ({ worst, (double) std::abs (l - el), (double) std::abs (rr - er) });
        // Equal generator states each sample show both sides drew noise in step.
        ASSERT_EQ (rng, r->rng);
        ASSERT_EQ (lanes.amp.stage[i], r->stage) << "sample " << n;
    }
    // More than 3000 samples means the release began; the stage check confirms it ended before the
    // cap.
    EXPECT_GT (n, 3000);
    EXPECT_EQ (r->stage, 0) << "the release ran out";
    EXPECT_LT (worst, 1e-5) << "largest difference from the formulas (float rounding only)";
}

// Turns on nearly every path: three copies, sub, noise, glide, pitch envelope, comb, drive and
// every modulation sum.
Setup busySetup()
{
    Setup su;
    auto& p = su.p;
    p.unison = 3;
    p.detune = 0.6f;
    p.osc2 = 2;
    p.mix = 0.4f;
    p.sub = 0.3f;
    p.noise = 0.1f;
    p.pitchEnv = 12.0f;
    p.pitchDecay = 0.02f;
    p.glide = 0.05f;
    p.attack = 0.01f;
    p.decay = 0.05f;
    p.sustain = 0.6f;
    p.release = 0.03f;
    p.resonance = 0.6f;
    p.filterEnv = 3.0f;
    p.filterSelect = 0;
    p.filterMode = 1;
    p.comb = 0.4f;
    p.driveMode = 2;
    p.macroTone = 0.2f;
    p.macroBite = 0.3f;
    su.frame.driveEff = 0.5f;
    su.frame.sums[0] = -0.1f;
    su.frame.sums[1] = 0.05f;
    su.frame.sums[2] = 0.1f;
    su.frame.sums[3] = 0.2f;
    su.frame.sums[4] = 0.3f;
    su.frame.sums[5] = 0.2f;
    return su;
}
} // namespace

TEST (VoiceReference, ClassicTripleVoiceFollowsTheFormulasSampleForSample)
{
    compareWithReference (busySetup(), 48000.0);
}

TEST (VoiceReference, SpectralFmVoiceMidCrossfadeFollowsTheFormulas)
{
    auto su = busySetup();
    su.p.osc2 = 3;
    su.p.filterSelect = 6; // BP 24 on both paths
    // A 0.4 blend with a family fade at 0.3 reads both spectral families and the classic FM wave;
    // the second run is fully spectral with one copy, so the side is zero.
    su.bank = 0.4f;
    su.family = 2;
    su.previousFamily = 1;
    su.familyFade = 0.3f;
    compareWithReference (su, 44100.0);
    su.bank = 1.0f;
    su.p.unison = 1;
    compareWithReference (su, 96000.0);
}

/*
 * Exercises the full effects chain and the engine around it. With neutral settings the chain must
 * match the output stage alone, and with every feedback at its top it must stay finite and within
 * full scale, then decay to exact zero. Other tests check that tails survive parameter changes but
 * not a reset or prepare, and that non-finite input is dropped. They also check that settings
 * taken before a new prepare follow the new rate, and that the cave network keeps running while
 * the diffuse room is chosen. Noise, everyEffectAtItsLimit and fullWet supply repeatable input,
 * settings and wet amounts.
 */
#include "engine/Effects.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace
{
constexpr double sr = 48000.0;

// Deterministic full-scale noise, independent of the engine's generators.
struct Noise
{
    // Fixed seed: every Noise instance repeats the same sequence, so each pass of a loop gets the
    // same input.
    uint32_t state = 12345u;
    float next()
    {
        // A 32-bit linear congruential step; unsigned overflow wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // Maps the state from [0, 2^32) to [-1, 1): state 0 gives -1 and state 2^31 gives 0.
        return (float) ((double) state / 2147483648.0 - 1.0);
    }
};

kv::Params everyEffectAtItsLimit (int roomMode)
{
    kv::Params p;
    p.delayFeedback = 0.7f;
    p.delayDamp = 0.0f;
    p.roomDecay = 0.9f;
    p.roomDamp = 0.0f;
    // 0 chooses the cave network and 1 the diffuse room, as the cave test below sets them.
    p.roomMode = roomMode;
    p.roomSize = 2.0f;
    p.chorusDepth = 2.0f;
    p.chorusRate = 5.0f;
    p.phaserMix = 0.7f;
    p.phaserDepth = 1.0f;
    p.phaserRate = 5.0f;
    p.stereoWidth = 1.5f;
    p.gain = 1.0f;
    return p;
}

kv::ModFrame fullWet()
{
    kv::ModFrame frame;
    frame.chorusEff = 0.7f;
    frame.delayEff = 0.65f;
    frame.spaceEff = 0.65f;
    return frame;
}
} // namespace

// With every wet amount at 0 and the phaser, cuts and width neutral, the dry signal
// reaches the output stage untouched.
TEST (EffectsChain, NeutralSettingsLeaveOnlyTheOutputStage)
{
    kv::Effects chain;
    kv::OutputStage stage;
    chain.prepare (sr);
    stage.prepare (sr);
    kv::Params p;
    // With wet amounts at 0 and the phaser, cuts and width left at their defaults, the chain must
    // reduce to its output stage.
    p.delay = p.space = p.chorus = 0.0f;
    chain.setParams (p, 145.0);
    stage.setParams (p);
    const kv::ModFrame dry;
    float widthA = 1.0f, widthB = 1.0f;
    Noise noise;
    for (int n = 0; n < 20000; ++n)
    {
        float l = 0.5f * noise.next(), r = 0.5f * noise.next();
        float refL = l, refR = r;
        chain.process (l, r, dry, 0.65f, widthA, 0.002f);
        stage.process (refL, refR, 0.65f, widthB, 0.002f);
        // Bit-exact, so any effect processing left over at zero wet shows up.
        ASSERT_EQ (l, refL) << n;
        ASSERT_EQ (r, refR) << n;
    }
}

TEST (EffectsChain, BeforePrepareOnlyThePhaserAndOutputRun)
{
    kv::Effects chain;
    // No prepare is called; with impulses every 50 samples the output must still be finite and
    // within full scale.
    chain.setParams (everyEffectAtItsLimit (1), 145.0);
    float width = 1.5f;
    for (int n = 0; n < 1000; ++n)
    {
        float l = n % 50 == 0 ? 1.0f : 0.0f, r = -l;
        chain.process (l, r, fullWet(), 0.65f, width, 0.002f);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        ASSERT_LE (std::abs (l), 1.0f);
    }
}

// Every feedback at its top and hot noise for a minute: nothing runs away, and the
// tails die out once the input stops.
TEST (EffectsChain, MaximumFeedbackStaysBoundedAndDecays)
{
    for (int roomMode : { 0, 1 })
    {
        kv::Effects chain;
        chain.prepare (sr);
        chain.setParams (everyEffectAtItsLimit (roomMode), 145.0);
        float width = 1.5f, peak = 0.0f;
        Noise noise;
        for (int n = 0; n < (int) sr * 60; ++n)
        {
            // Noise at four times full scale for a minute, first with room mode 0 and then with 1.
            float l = 4.0f * noise.next(), r = 4.0f * noise.next();
            chain.process (l, r, fullWet(), 1.0f, width, 0.002f);
            if (! std::isfinite (l) || ! std::isfinite (r))
                FAIL() << "not finite at " << n;
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
        }
        // The peak is taken over the whole minute, not only at its end.
        EXPECT_LE (peak, 1.0f);
        float tail = 0.0f;
        for (int n = 0; n < (int) sr * 40; ++n)
        {
            float l = 0.0f, r = 0.0f;
            chain.process (l, r, fullWet(), 1.0f, width, 0.002f);
            // Only the 40th second of silence is measured, and it must stay below 1e-5.
            if (n >= (int) sr * 39)
                tail = std::max ({ tail, std::abs (l), std::abs (r) });
        }
        EXPECT_LT (tail, 1.0e-5f) << "room mode " << roomMode;
    }
}

// Echo, chorus and room keep ringing when the sound changes without a reset; a reset
// clears them, and so does preparing again, at the same rate or another.
TEST (EffectsChain, TailsSurviveParameterChangesButNotResetOrPrepare)
{
    // Three ways to clear the tails, each run on a fresh engine.
    const std::pair<const char*, std::function<void (kv::Engine&)>> clears[] = {
        { "reset", [] (kv::Engine& e) { e.reset(); } },
        { "prepare at the same rate", [] (kv::Engine& e) { e.prepare (sr); } },
        { "prepare at another rate", [] (kv::Engine& e) { e.prepare (44100.0); } },
    };
    for (const auto& [name, clear] : clears)
    {
        SCOPED_TRACE (name);
        kv::Engine e;
        e.params.delay = 0.5f;
        e.params.space = 0.5f;
        e.params.chorus = 0.5f;
        e.params.delaySync = 0;
        e.params.delayMs = 100.0f;
        e.prepare (sr);
        e.noteOn (1, 60, 1.0f);
        float l = 0.0f, r = 0.0f;
        for (int n = 0; n < 4800; ++n)
        {
            l = r = 0.0f;
            e.render (l, r);
        }
        e.panic (0, true); // voices silent at once: what follows is tail only

        kv::Params other;
        other.roomMode = 1;
        other.delayMs = 250.0f;
        other.delaySync = 0;
        other.chorus = 0.5f;
        // All settings are replaced at once, including a room-mode switch and a new echo time,
        // without a reset.
        e.params = other;
        e.paramsChanged();
        float tail = 0.0f;
        for (int n = 0; n < 24000; ++n)
        {
            l = r = 0.0f;
            e.render (l, r);
            tail = std::max (tail, std::abs (l));
        }
        // Sound left after half a second shows that the tails outlived the change.
        EXPECT_GT (tail, 0.01f);

        e.noteOn (1, 64, 1.0f); // every line full of sound when it is cleared
        for (int n = 0; n < 2400; ++n)
        {
            l = r = 0.0f;
            e.render (l, r);
        }
        clear (e);
        for (int n = 0; n < 24000; ++n)
        {
            l = r = 0.0f;
            e.render (l, r);
            // Exact zeros: the clear must silence the held note as well as every line.
            ASSERT_EQ (l, 0.0f) << n;
            ASSERT_EQ (r, 0.0f) << n;
        }
    }
}

// Host tempo and position jump every block while notes, synced LFOs and synced echo
// run with every feedback at its top: the output stays finite and within full scale.
TEST (EffectsChain, HostJumpsBetweenBlocksNeverGiveNaN)
{
    kv::Engine e;
    e.params = everyEffectAtItsLimit (1);
    e.params.comb = 0.7f;
    e.params.resonance = 0.95f;
    e.params.delay = e.params.space = 0.65f;
    e.params.chorus = 0.7f;
    e.params.lfoSync = e.params.lfo2Sync = 1;
    e.params.lfoShape = 2;
    e.params.lfoDepth = 1.0f;
    e.params.lfo2Depth = 1.0f;
    e.params.lfo1Amp = e.params.lfo2Pan = 1.0f;
    e.prepare (44100.0);
    for (int k = 0; k < 16; ++k)
        e.noteOn (1, 36 + 3 * k, 1.0f);

    Noise jumps;
    double ppq = 0.0;
    for (int block = 0; block < 3000; ++block)
    {
        // Noise in [-1, 1) maps to a tempo in [20, 400).
        const double tempo = 20.0 + 380.0 * (0.5 + 0.5 * jumps.next());
        // Every seventh block the position jumps to anywhere in [-1000, 1000); otherwise it
        // advances by 512 samples' worth of beats at the current tempo.
        ppq = block % 7 == 0 ? 1000.0 * jumps.next() : ppq + 512.0 * tempo / (60.0 * 44100.0);
        e.params.delayDivision = block % 6;
        e.transport (tempo, ppq, block % 11 != 0, true);
        for (int i = 0; i < 512; ++i)
        {
            float l = 0.0f, r = 0.0f;
            e.render (l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << block;
            ASSERT_LE (std::abs (l), 1.0f);
            ASSERT_LE (std::abs (r), 1.0f);
        }
    }
}

TEST (EffectsChain, NotANumberFromTheVoicesIsDropped)
{
    kv::Effects chain;
    chain.prepare (sr);
    chain.setParams (everyEffectAtItsLimit (0), 145.0);
    float width = 1.5f;
    // One NaN on the left and infinity on the right, then a second of ordinary input: nothing of
    // the bad sample may survive in the lines.
    float l = std::nanf (""), r = INFINITY;
    chain.process (l, r, fullWet(), 1.0f, width, 0.002f);
    for (int n = 0; n < 48000; ++n)
    {
        l = 0.1f;
        r = -0.1f;
        chain.process (l, r, fullWet(), 1.0f, width, 0.002f);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << n;
    }
}

// Settings taken before a `prepare` at another rate are formed again for that rate: the
// echo taps, diffuse taps, sweep steps and cut coefficients all depend on it.
TEST (EffectsChain, SettingsTakenBeforePrepareFollowTheNewRate)
{
    for (int roomMode : { 0, 1 })
    {
        auto p = everyEffectAtItsLimit (roomMode);
        p.roomSize = 1.3f;
        p.roomDamp = 0.2f;
        p.delayDamp = 0.3f;
        p.fxLowCut = 90.0f;
        p.fxHighCut = 7000.0f;
        kv::Effects early, late;
        early.prepare (sr);
        early.setParams (p, 131.0);
        // early takes its settings at 48 kHz and is then prepared at 44.1 kHz, while late is
        // prepared first; both must give identical samples for a second.
        early.prepare (44100.0);
        late.prepare (44100.0);
        late.setParams (p, 131.0);
        float widthA = 1.5f, widthB = 1.5f;
        Noise noise;
        for (int n = 0; n < 44100; ++n)
        {
            float la = 0.5f * noise.next(), ra = 0.5f * noise.next(), lb = la, rb = ra;
            early.process (la, ra, fullWet(), 0.8f, widthA, 0.002f);
            late.process (lb, rb, fullWet(), 0.8f, widthB, 0.002f);
            ASSERT_EQ (la, lb) << "room mode " << roomMode << " at " << n;
            ASSERT_EQ (ra, rb) << "room mode " << roomMode << " at " << n;
        }
    }
}

// The cave network runs under the diffuse room, so switching back finds its tail.
TEST (EffectsChain, CaveTailKeepsRunningUnderTheDiffuseRoom)
{
    kv::Effects caveAllAlong, switched;
    caveAllAlong.prepare (sr);
    switched.prepare (sr);
    kv::Params cave, diffuse;
    cave.delay = diffuse.delay = 0.0f;
    cave.roomMode = 0;
    diffuse.roomMode = 1;
    kv::ModFrame frame;
    frame.spaceEff = 0.65f;
    caveAllAlong.setParams (cave, 145.0);
    switched.setParams (diffuse, 145.0);
    float widthA = 1.0f, widthB = 1.0f, peakAfterSwitch = 0.0f;
    for (int n = 0; n < 9000; ++n)
    {
        float la = n == 0 ? 1.0f : 0.0f, ra = 0.0f, lb = la, rb = ra;
        // At sample 4000 the switched chain returns to the cave.
        if (n == 4000)
            switched.setParams (cave, 145.0);
        caveAllAlong.process (la, ra, frame, 0.65f, widthA, 0.002f);
        switched.process (lb, rb, frame, 0.65f, widthB, 0.002f);
        // The cave outputs must match at every sample, before and after the switch, so the cave
        // network processes the input even while the diffuse room is chosen.
        ASSERT_EQ (switched.cave.outA, caveAllAlong.cave.outA) << n;
        ASSERT_EQ (switched.cave.outB, caveAllAlong.cave.outB) << n;
        // 7152 is the cave's A line length at 48 kHz, the sample at which the impulse first comes
        // out of it.
        if (n >= 7152)
            peakAfterSwitch = std::max (peakAfterSwitch, std::abs (lb));
    }
    EXPECT_GT (peakAfterSwitch, 0.3f);
}

// Long silent tails end in true zeros rather than lingering in denormal range.
TEST (EffectsChain, SilentTailsSettleToExactZero)
{
    for (int roomMode : { 0, 1 })
    {
        kv::Effects chain;
        chain.prepare (8000.0);
        auto p = everyEffectAtItsLimit (roomMode);
        p.fxLowCut = 100.0f;
        p.fxHighCut = 5000.0f;
        chain.setParams (p, 145.0);
        float width = 1.5f;
        Noise noise;
        for (int n = 0; n < 8000 * 5; ++n)
        {
            float l = noise.next(), r = noise.next();
            chain.process (l, r, fullWet(), 1.0f, width, 0.002f);
        }
        bool allZero = true;
        // 150 seconds of silence; every sample of the last one must be exactly 0.0, not a tiny
        // denormal.
        for (int n = 0; n < 8000 * 150; ++n)
        {
            float l = 0.0f, r = 0.0f;
            chain.process (l, r, fullWet(), 1.0f, width, 0.002f);
            if (n >= 8000 * 149)
                allZero = allZero && l == 0.0f && r == 0.0f;
        }
        EXPECT_TRUE (allZero) << "room mode " << roomMode;
    }
}

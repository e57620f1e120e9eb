/*
 * Tests the engine's two LFOs from the outside. Each case builds a fresh kv::Engine, writes rate,
 * sync and shape settings into its params and calls prepare. It then either passes a host position
 * through transport, or steps render one sample at a time, and reads lfo1Phase, lfo2Phase, the
 * hold values and the random states directly. Rate cases count phase wraps over two seconds. Lock
 * cases compare the phase after one transport call with the fractional host position times cycles
 * per beat. The sample-and-hold case replays kv::xorshift to predict each drawn value.
 */
#include "engine/Engine.h"
#include "engine/Lfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Uses floor rather than truncation, so negative inputs still land in [0, 1): fracOf(-0.25) is
// 0.75, which the negative-position lock case relies on.
double fracOf (double x)
{
    return x - std::floor (x);
}

// Distance on the unit circle, so 0.999999 and 0.000001 count as close.
double phaseDistance (double a, double b)
{
    // Both values are reduced first, so a whole cycle count such as 4.0 matches phase 0.0, and d
    // lies in [0, 1).
    const double d = std::abs (fracOf (a) - fracOf (b));
    // For a = 0.999999 and b = 0.000001, d is 0.999998 and the shorter way round, 0.000002, is
    // returned.
    return std::min (d, 1.0 - d);
}

// One row of the rate table: the LFO under test, its clock mode, the knob and division written
// into params, the host tempo and the frequency the LFO must run at.
struct RateCase
{
    const char* name;
    int lfo;         // 1 or 2
    int sync;        // 0 free, 1 host
    float knob;      // lfoRate (LFO 1) or lfo2Rate (LFO 2, free)
    int division;    // lfo2SyncRate
    double tempo;
    double expectedHz;
};

// Worked rows: in sync, LFO 1 knob 0 is 4 beats, so at 100 BPM the rate is 0.25 * 100 / 60 ≈
// 0.4167 Hz. Knob 4 is four cycles per beat, 4 * 145 / 60 ≈ 9.667 Hz. LFO 2 division 4 at 90 BPM
// gives 4 * 1.5 = 6 Hz, and division 9 must behave like division 4.
const RateCase rateCases[] = {
    { "lfo1 1 beat at 120", 1, 1, 2.0f, 0, 120.0, 2.0 },
    { "lfo1 knob 2.7 truncates to 1 beat", 1, 1, 2.7f, 0, 120.0, 2.0 },
    { "lfo1 4 beats at 100", 1, 1, 0.0f, 0, 100.0, 0.25 * 100.0 / 60.0 },
    { "lfo1 1/4 beat at 145", 1, 1, 4.0f, 0, 145.0, 4.0 * 145.0 / 60.0 },
    { "lfo1 free 0 Hz floors at 0.05", 1, 0, 0.0f, 0, 145.0, 0.05 },
    { "lfo1 free 3.5 Hz", 1, 0, 3.5f, 0, 145.0, 3.5 },
    { "lfo2 4 beats at 145", 2, 1, 1.0f, 0, 145.0, 145.0 / (4.0 * 60.0) },
    { "lfo2 1/4 beat at 90", 2, 1, 1.0f, 4, 90.0, 6.0 },
    { "lfo2 division above range uses 1/4 beat", 2, 1, 1.0f, 9, 90.0, 6.0 },
    { "lfo2 free 20 Hz", 2, 0, 20.0f, 2, 145.0, 20.0 },
};

// Writes only the controls of the LFO under test; the other LFO keeps its defaults, and for LFO 1
// rows the division is never written.
void configure (kv::Engine& e, const RateCase& c)
{
    if (c.lfo == 1)
    {
        e.params.lfoSync = c.sync;
        e.params.lfoRate = c.knob;
    }
    else
    {
        e.params.lfo2Sync = c.sync;
        e.params.lfo2Rate = c.knob;
        e.params.lfo2SyncRate = c.division;
    }
}
} // namespace

TEST (Lfo, RunsAtTheRateOfItsClockMode)
{
    for (const auto& c : rateCases)
    {
        kv::Engine e;
        configure (e, c);
        e.prepare (48000.0);
        // Playing is false, so no lock happens (the stopped row below shows the phase left alone),
        // yet synced rates must still follow the tempo given here.
        e.transport (c.tempo, 0.0, false, true);

        // 96000 samples at 48 kHz is two seconds, so the expected cycle count is twice the
        // frequency: 2 Hz gives 4 cycles.
        const int samples = 96000;
        int wraps = 0;
        double previous = 0.0;
        for (int i = 0; i < samples; ++i)
        {
            float l = 0.0f, r = 0.0f;
            e.render (l, r);
            const double phase = c.lfo == 1 ? e.lfo1Phase : e.lfo2Phase;
            // Phase stays in [0, 1), so each completed cycle shows up as exactly one drop.
            wraps += phase < previous ? 1 : 0;
            previous = phase;
        }
        const double cycles = c.expectedHz * samples / 48000.0;
        // The last phase must equal the fractional part of the cycle count: 0.05 Hz over 2 s is
        // 0.1 cycle, so phase 0.1 with no wraps.
        EXPECT_LT (phaseDistance (previous, cycles), 1.0e-9) << c.name;
        // The slack of one lets a wrap that falls on the very last sample count either way.
        EXPECT_NEAR (wraps, std::floor (cycles), 1.0) << c.name;
    }
}

TEST (Lfo, HostSyncLocksThePhaseToThePosition)
{
    struct Case
    {
        const char* name;
        int lfo;
        float knob;
        int division;
        double ppq;
        double expected;
    };
    // Expected phase is frac(ppq * cycles per beat): 1 beat at ppq 7.5 gives 0.5, 4 beats at ppq 5
    // gives frac(1.25) = 0.25, and -0.25 at 1 beat wraps to 0.75.
    const Case cases[] = {
        { "1 beat on a quarter note", 1, 2.0f, 0, 7.0, 0.0 },
        { "1 beat half way", 1, 2.0f, 0, 7.5, 0.5 },
        { "4 beats", 1, 0.0f, 0, 5.0, 0.25 },
        { "lfo2 1/4 beat", 2, 0.0f, 4, 7.3, fracOf (7.3 * 4.0) },
        { "negative position", 1, 2.0f, 0, -0.25, 0.75 },
    };
    for (const auto& c : cases)
    {
        kv::Engine e;
        e.params.lfoSync = e.params.lfo2Sync = 1;
        e.params.lfoRate = c.knob;
        e.params.lfo2SyncRate = c.division;
        e.prepare (48000.0);
        // Seeding 0.123 shows that transport overwrote the phase rather than leaving its start
        // value.
        e.lfo1Phase = e.lfo2Phase = 0.123;
        e.transport (120.0, c.ppq, true, true);
        EXPECT_NEAR (c.lfo == 1 ? e.lfo1Phase : e.lfo2Phase, c.expected, 1.0e-12) << c.name;
    }
}

TEST (Lfo, LockIsIgnoredWhenStoppedInvalidFarOrFree)
{
    struct Case
    {
        const char* name;
        int sync;
        double ppq;
        bool playing;
        bool valid;
    };
    // Each row breaks exactly one condition for locking, with 2.0e9 quarter notes standing for too
    // far. Both phases must stay at 0.123 bit for bit.
    const Case cases[] = {
        { "stopped", 1, 7.5, false, true },
        { "position not valid", 1, 7.5, true, false },
        { "position not finite", 1, std::nan (""), true, true },
        { "position too far", 1, 2.0e9, true, true },
        { "free running", 0, 7.5, true, true },
    };
    for (const auto& c : cases)
    {
        kv::Engine e;
        e.params.lfoSync = e.params.lfo2Sync = c.sync;
        e.prepare (48000.0);
        e.lfo1Phase = e.lfo2Phase = 0.123;
        e.transport (120.0, c.ppq, c.playing, c.valid);
        EXPECT_EQ (e.lfo1Phase, 0.123) << c.name;
        EXPECT_EQ (e.lfo2Phase, 0.123) << c.name;
    }
}

// With the host playing steadily, the LFO's own advance lands where the next lock puts
// it, so the lock never jumps the phase (no step in the modulation at block starts).
TEST (Lfo, SteadyPlaybackNeedsNoCorrectionAtBlockStarts)
{
    kv::Engine e;
    e.params.lfoSync = e.params.lfo2Sync = 1;
    e.params.lfoRate = 3.0f;     // 1/2 beat
    e.params.lfo2SyncRate = 0;   // 4 beats
    e.prepare (44100.0);
    const double tempo = 137.0;
    double ppq = 3.25;
    // Every block first locks to the host position, then renders 441 samples without any host
    // input.
    for (int block = 0; block < 200; ++block)
    {
        e.transport (tempo, ppq, true, true);
        if (block == 0)
        {
            EXPECT_NEAR (e.lfo1Phase, fracOf (ppq * 2.0), 1.0e-12);
        }
        for (int i = 0; i < 441; ++i)
        {
            float l = 0.0f, r = 0.0f;
            e.render (l, r);
        }
        // 441 samples at 44.1 kHz is 0.01 s; at 137 BPM that is 441 * 137 / (60 * 44100) ≈
        // 0.022833 beats.
        ppq += 441.0 * tempo / (60.0 * 44100.0);
        // Before the next lock, each LFO's own advance must already sit where the lock will put
        // it: 2 cycles per beat for the half-beat rate, 0.25 for 4 beats.
        EXPECT_LT (phaseDistance (e.lfo1Phase, ppq * 2.0), 1.0e-9);
        EXPECT_LT (phaseDistance (e.lfo2Phase, ppq * 0.25), 1.0e-9);
    }
}

TEST (Lfo, SampleAndHoldDrawsOnlyWhenThePhaseWraps)
{
    kv::Engine e;
    e.params.lfoShape = kv::lfoSampleHold;
    e.params.lfoSync = 0;
    e.params.lfoRate = 4.0f;
    e.params.lfo2Sync = 1;
    e.prepare (48000.0);

    // Mirrors the engine's first generator from the start state that the reset test expects,
    // advanced once per wrap.
    uint32_t expectedState = 0x87654321u;
    int draws = 0;
    double previousPhase = e.lfo1Phase;
    float previousHold = e.lfo1Hold;
    for (int i = 0; i < 48000 * 2 + 100; ++i)
    {
        float l = 0.0f, r = 0.0f;
        e.render (l, r);
        if (e.lfo1Phase < previousPhase)
        {
            kv::xorshift (expectedState);
            ++draws;
            // A draw maps the 32-bit state to [-1, 1) as state * 2^-31 - 1.
            EXPECT_FLOAT_EQ (e.lfo1Hold, (float) (expectedState * std::ldexp (1.0, -31) - 1.0));
        }
        else
        {
            EXPECT_EQ (e.lfo1Hold, previousHold) << "sample " << i;
        }
        previousPhase = e.lfo1Phase;
        previousHold = e.lfo1Hold;
    }
    // 4 Hz free for 96100 samples (about 2.002 s) gives 8 wraps, so exactly 8 draws.
    EXPECT_EQ (draws, 8);
    EXPECT_EQ (e.randomState, expectedState);

    // A host jump backwards moves the synced LFO 2 but draws nothing.
    const uint32_t state2 = e.randomState2;
    const float hold2 = e.lfo2Hold;
    // Jumps the host position backwards from 3.99 to 0.01, so LFO 2's phase falls, yet its
    // generator and hold must not move.
    e.transport (145.0, 3.99, true, true);
    e.transport (145.0, 0.01, true, true);
    EXPECT_EQ (e.randomState2, state2);
    EXPECT_EQ (e.lfo2Hold, hold2);
}

TEST (Lfo, ShapesAtKeyPhases)
{
    struct Case
    {
        int shape;
        double phase;
        float expected;
    };
    // Triangle rises from -1 at phase 0 to +1 at 0.5; sine peaks at 0.25 and bottoms at 0.75;
    // sample-and-hold and the unlisted shape 7 both return the hold passed in, 0.42.
    const Case cases[] = {
        { kv::lfoTriangle, 0.0, -1.0f }, { kv::lfoTriangle, 0.25, 0.0f }, { kv::lfoTriangle, 0.5, 1.0f },
        { kv::lfoTriangle, 0.75, 0.0f }, { kv::lfoSine, 0.25, 1.0f },     { kv::lfoSine, 0.75, -1.0f },
        { kv::lfoSampleHold, 0.3, 0.42f }, { 7, 0.3, 0.42f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (kv::lfoValue (c.shape, c.phase, 0.42f), c.expected, 1.0e-6f) << c.shape << " at " << c.phase;
}

TEST (Lfo, ResetRestartsPhasesHoldsAndGenerators)
{
    kv::Engine e;
    e.params.lfoShape = kv::lfoSampleHold;
    e.params.lfoSync = 0;
    e.params.lfoRate = 4.0f;
    e.prepare (48000.0);
    for (int i = 0; i < 30000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        e.render (l, r);
    }
    // 30000 samples at 4 Hz is 2.5 cycles, so two draws have moved the generator and hold before
    // reset must restore them.
    e.reset();
    EXPECT_EQ (e.lfo1Phase, 0.0);
    EXPECT_EQ (e.lfo2Phase, 0.0);
    EXPECT_EQ (e.lfo1Hold, 0.0f);
    EXPECT_EQ (e.lfo2Hold, 0.0f);
    EXPECT_EQ (e.randomState, 0x87654321u);
    EXPECT_EQ (e.randomState2, 0x456789abu);
}

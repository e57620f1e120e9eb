/*
 * Tests kv::melodyPlaybackStep, which turns one step index of a Melody plus arpeggiator settings
 * into notes, a count, a velocity, accent and tie flags, and start and end times in beats. It also
 * tests kv::melodyRateFactor and kv::melodyArpFrom. Each test starts from a default phrase,
 * changes only what it needs and checks hand-worked timings: plain steps sit 0.25 beat apart, the
 * gate percentage sets the length, swing delays odd steps, and arpeggio steps are spaced by the
 * rate factor.
 */
#include "melody/MelodyPlayback.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A plain phrase: every step degree 0 (note 48), no flags, 32 steps, gate 65.
kv::Melody plainPhrase() { return kv::Melody {}; }

// Field order is mode, rate, octaves, gate; arpOff leaves mode at 0, which melodyRateFactor treats
// as off.
kv::MelodyArp arp (int mode, int rate, int octaves, float gate = 0.65f) { return { mode, rate, octaves, gate }; }

const kv::MelodyArp arpOff {};
} // namespace

TEST (MelodyPlaybackStep, PlainStepsSitOnSixteenthsAndLastTheirGate)
{
    auto m = plainPhrase();
    m.steps[1].accent = true;
    const auto s0 = kv::melodyPlaybackStep (m, arpOff, 0);
    const auto s1 = kv::melodyPlaybackStep (m, arpOff, 1);
    EXPECT_EQ (s0.count, 1);
    EXPECT_EQ (s0.notes, (std::array<int, 4> { 48, 0, 0, 0 }));
    EXPECT_DOUBLE_EQ (s0.start, 0.0);
    // A sixteenth of 0.25 beat times gate 65% is 0.1625.
    EXPECT_DOUBLE_EQ (s0.end - s0.start, 0.1625);
    EXPECT_DOUBLE_EQ (s1.start, 0.25);
    // Plain steps play at velocity 88 and accented steps at 118.
    EXPECT_EQ (s0.velocity, 88);
    EXPECT_FALSE (s0.accent);
    EXPECT_EQ (s1.velocity, 118);
    EXPECT_TRUE (s1.accent);
    EXPECT_FALSE (s0.tie);
}

TEST (MelodyPlaybackStep, SwingDelaysOddStepsAndNoNoteRunsPastTheNextOnset)
{
    auto m = plainPhrase();
    m.swing = 60;
    m.gate = 95;
    m.steps[1].degree = 1; // different notes, so only the swing and gate shape the ends
    m.steps[3].degree = 1;
    const auto even = kv::melodyPlaybackStep (m, arpOff, 2);
    const auto odd = kv::melodyPlaybackStep (m, arpOff, 1);
    EXPECT_DOUBLE_EQ (even.start, 0.5);
    EXPECT_DOUBLE_EQ (even.end - even.start, 0.2375);
    // Swing 60 shifts odd steps by 60% of a sixteenth, 0.15 beat. The gated end 0.4 + 0.2375 =
    // 0.6375 would pass the next onset at 0.5, so the note is cut there, leaving 0.1.
    EXPECT_DOUBLE_EQ (odd.start, 0.25 + 0.15);
    EXPECT_DOUBLE_EQ (odd.end, 0.5);
    EXPECT_NEAR (odd.end - odd.start, 0.1, 1e-12);
    // Last step: cut at the end of the phrase, never later.
    const auto last = kv::melodyPlaybackStep (m, arpOff, 31);
    // Step 31 is odd, so it starts at 7.9; its gated end 8.1375 is cut to the 8-beat phrase end.
    EXPECT_DOUBLE_EQ (last.end, 8.0);
}

TEST (MelodyPlaybackStep, UpDownArpeggioWalksChordTonesAndOctavesOnEighths)
{
    auto m = plainPhrase();
    m.harmony = 4; // diatonic triads: 48 51 55 on degree 0
    // Mode 2 with rate 0 gives eighths, 0.5 beat apart. The index climbs 0 to 5 and back down
    // without repeating the turning points, a period of 10.
    const auto a = arp (2, 0, 2, 0.5f);
    const int notesByIndex[] = { 48, 51, 55, 60, 63, 67 };
    const int expectedIndex[] = { 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1 };
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (i);
        const auto p = kv::melodyPlaybackStep (m, a, i);
        EXPECT_EQ (p.count, 1);
        EXPECT_EQ (p.notes, (std::array<int, 4> { notesByIndex[expectedIndex[i]], 0, 0, 0 }));
        EXPECT_DOUBLE_EQ (p.start, 0.5 * i);
        EXPECT_DOUBLE_EQ (p.end, 0.5 * i + 0.5 * 0.5); // arpGate 0.5 of an eighth
    }
}

TEST (MelodyPlaybackStep, UpArpeggioUsesTheRateAndLimitsNotesTo127)
{
    auto m = plainPhrase();
    m.key = 11;
    m.octave = 2;
    m.range = 3;
    m.harmony = 1;       // octaves
    for (int i = 0; i < 4; ++i)
        m.steps[(size_t) i].degree = 20; // 105, and 117 an octave up
    // Rate 2 has factor 2/3, so steps are 0.25 * 2/3 = 1/6 beat apart and step 3 starts at 0.5.
    const auto a = arp (1, 2, 3, 0.95f);  // Up, 1/16 T: tones 105 117 117 129 ...
    EXPECT_EQ (kv::melodyPlaybackStep (m, a, 0).notes[0], 105);
    EXPECT_EQ (kv::melodyPlaybackStep (m, a, 1).notes[0], 117);
    const auto p3 = kv::melodyPlaybackStep (m, a, 3);
    EXPECT_EQ (p3.notes[0], 127); // 129, limited
    EXPECT_NEAR (p3.start, 3.0 / 6.0, 1e-12);
    EXPECT_NEAR (kv::melodyRateFactor (a), 2.0 / 3.0, 1e-15);
    EXPECT_DOUBLE_EQ (kv::melodyRateFactor (arp (0, 3, 1)), 1.0); // arpeggiator off: plain sixteenths
    EXPECT_DOUBLE_EQ (kv::melodyRateFactor (arp (1, 3, 1)), 0.5);
}

TEST (MelodyPlaybackStep, SlidesTieIntoADifferentNextNoteOnly)
{
    struct Case
    {
        const char* what;
        int nextDegree;
        bool nextRests;
        int index;
        bool tie;
        double end;
    };
    // A tie stretches the end 0.0125 (5% of a sixteenth) past the next onset. A same-note slide
    // ends at the onset with no tie, a slide into a rest keeps the plain gate, and step 31 never
    // ties across the loop.
    const Case cases[] {
        { "slide into another note overlaps it", 2, false, 4, true, 1.25 + 0.0125 },
        { "slide into the same note is struck again", 0, false, 4, false, 1.25 },
        { "slide into a rest ends at its gate", 2, true, 4, false, 1.0 + 0.1625 },
        { "the phrase end never ties into the next loop", 2, false, 31, false, 7.75 + 0.1625 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = plainPhrase();
        m.steps[(size_t) c.index].slide = true;
        // Step 31 has no next step inside the 32-step phrase, so only step 0 shapes its case.
        if (c.index + 1 < m.length)
        {
            m.steps[(size_t) c.index + 1].degree = c.nextDegree;
            m.steps[(size_t) c.index + 1].rest = c.nextRests;
        }
        m.steps[0].degree = 2; // step 31 loops onto a different note
        const auto p = kv::melodyPlaybackStep (m, arpOff, c.index);
        EXPECT_EQ (p.tie, c.tie);
        EXPECT_DOUBLE_EQ (p.end, c.end);
    }
}

TEST (MelodyPlaybackStep, ChordSharingOneNoteWithTheNextIsCutAtItsOnset)
{
    auto m = plainPhrase();
    m.harmony = 2;       // thirds: degree 0 → 48 51, degree 2 → 51 55
    m.gate = 95;
    m.steps[0].slide = true;
    m.steps[1].degree = 2;
    // Chords 48 51 and 51 55 share 51, so instead of tying, the slide step ends exactly at the
    // next onset, 0.25.
    const auto p = kv::melodyPlaybackStep (m, arpOff, 0);
    EXPECT_EQ (p.count, 2);
    EXPECT_FALSE (p.tie);
    EXPECT_DOUBLE_EQ (p.end, 0.25);
}

TEST (MelodyPlaybackStep, RestsHaveNoNotesEvenWithTheArpeggiator)
{
    auto m = plainPhrase();
    m.steps[3].rest = true;
    // Off, Up and Up-down modes all yield no notes on a rest.
    for (int mode : { 0, 1, 2 })
    {
        const auto p = kv::melodyPlaybackStep (m, arp (mode, 1, 2), 3);
        EXPECT_EQ (p.count, 0);
        EXPECT_EQ (p.notes, (std::array<int, 4> {}));
    }
}

TEST (MelodyPlaybackStep, ArpeggiatorSettingsComeFromTheParameterRecord)
{
    kv::Params p;
    p.arp = 2;
    p.arpRate = 3;
    p.arpOctaves = 3;
    p.arpGate = 0.4f;
    const auto a = kv::melodyArpFrom (p);
    EXPECT_EQ (a.mode, 2);
    EXPECT_EQ (a.rate, 3);
    EXPECT_EQ (a.octaves, 3);
    EXPECT_EQ (a.gate, 0.4f);
}

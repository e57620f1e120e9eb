/*
 * Tests kv::Melody: mapping scale degrees through key, octave and scale to MIDI notes and harmony
 * chords, the seeded generator in fresh and mutate modes, field validation and equality. The
 * seed-1 reference phrase pins the generator's exact output. DrawOrderDependsOnStyle replays
 * kv::Xorshift32 to show which draw sets a step's rest flag. Locked steps, steps past the phrase
 * length and a zero length are all shown to be left untouched.
 */
#include "melody/Melody.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// "4RAS" style: degree, then R rest, A accent, S slide.
std::string describe (const kv::Melody::Step& s)
{
    // Builds a compact label such as "4RAS" so a mismatch shows the whole step at once.
    return std::to_string (s.degree) + (s.rest ? "R" : "") + (s.accent ? "A" : "") + (s.slide ? "S" : "");
}

// Takes the record by value, so the caller's copy stays unchanged.
kv::Melody generated (kv::Melody m)
{
    m.generate (false);
    return m;
}
} // namespace

TEST (MelodyNotes, DegreesMapThroughKeyRegisterAndScale)
{
    const kv::Melody m;
    EXPECT_EQ (m.note (0), 48);
    EXPECT_EQ (m.note (2), 51);
    // Degree 7 lands 12 semitones above degree 0, so the default scale repeats every seven
    // degrees.
    EXPECT_EQ (m.note (7), 60);
    EXPECT_EQ (m.note (13), 70);
}

TEST (MelodyNotes, ChordsFollowTheHarmonyTable)
{
    struct Case
    {
        int key, octave, scale, harmony, degree;
        int count;
        std::array<int, 4> notes;
    };
    // Fields are key, octave, scale, harmony and degree. Harmony 4 gives 48 51 55 on degree 0,
    // harmony 1 adds the octave (36 48), harmony 0 is a single note and harmony 5 gives four
    // notes.
    const Case cases[] {
        { 11, 2, 0, 5, 6, 4, { 81, 85, 88, 91 } }, // sevenths cross into the next octave of degrees
        { 0, 0, 0, 1, 0, 2, { 36, 48, 0, 0 } },
        { 0, 1, 0, 0, 3, 1, { 53, 0, 0, 0 } },
        { 0, 1, 0, 2, 0, 2, { 48, 51, 0, 0 } },
        { 0, 1, 0, 3, 0, 2, { 48, 55, 0, 0 } },
        { 0, 1, 0, 4, 0, 3, { 48, 51, 55, 0 } },
        { 0, 1, 0, 6, 0, 3, { 48, 50, 55, 0 } },
        { 0, 1, 0, 7, 0, 3, { 48, 53, 55, 0 } },
        { 2, 1, 10, 4, 4, 3, { 60, 65, 69, 0 } }, // pentatonic: degree 6 wraps into the next octave
        { 11, 2, 10, 5, 14, 4, { 105, 110, 114, 119 } }, // the highest note any valid record reaches
    };
    for (const auto& c : cases)
    {
        kv::Melody m;
        m.key = c.key;
        m.octave = c.octave;
        m.scale = c.scale;
        m.harmony = c.harmony;
        // Only step 5 carries the degree, and chord reads it by index.
        m.steps[5].degree = c.degree;
        int count = -1;
        EXPECT_EQ (m.chord (5, count), c.notes) << "harmony " << c.harmony << " degree " << c.degree;
        EXPECT_EQ (count, c.count);
    }
}

TEST (MelodyNotes, RestsAndIndicesOutsideTheGridAreSilent)
{
    kv::Melody m;
    m.harmony = 5;
    m.steps[3].rest = true;
    m.steps[3].degree = 4;
    // Index 3 is a rest; -1 and 64 fall outside the 64-step grid. All must return zeros with count
    // 0.
    for (int index : { 3, -1, 64 })
    {
        int count = -1;
        EXPECT_EQ (m.chord (index, count), (std::array<int, 4> {})) << index;
        EXPECT_EQ (count, 0) << index;
    }
}

TEST (MelodyGenerator, SeedOneGivesTheReferencePhrase)
{
    const char* expected[] { "0", "4A", "2", "4A", "0", "4RAS", "2", "9A", "0A", "2", "11", "0", "0", "0A", "9", "7",
                             "0", "4S", "2", "4", "0A", "9A", "2", "2", "0S", "7", "4AS", "2R", "0", "0RA", "2", "2" };
    const auto m = generated ({});
    for (int j = 0; j < 32; ++j)
    {
        EXPECT_EQ (describe (m.steps[(size_t) j]), expected[j]) << "step " << j;
        EXPECT_FALSE (m.steps[(size_t) j].locked);
    }
    for (int j = 32; j < 64; ++j)
        EXPECT_EQ (m.steps[(size_t) j], kv::Melody::Step {}) << "untouched step " << j;
    EXPECT_TRUE (m.valid());
    // Generating again from the result gives the same record, so output does not depend on the
    // earlier unlocked step contents.
    EXPECT_EQ (generated (m), m);
}

TEST (MelodyGenerator, KeepsSettingsAndSeed)
{
    kv::Melody m;
    m.seed = 0xdeadbeef;
    m.style = 2;
    m.tempo = 90;
    auto settingsOnly = m;
    m.generate (true);
    // Once the new steps are copied in, only settings remain to differ, so generate (true) must
    // leave every setting, seed included, as it was.
    settingsOnly.steps = m.steps;
    EXPECT_EQ (m, settingsOnly);
}

// Every style, scale, range and length produces a valid record, and the first step plays.
TEST (MelodyGenerator, EveryCombinationStaysValid)
{
    for (int style = 0; style < kv::numMelodyStyles; ++style)
        for (int scale = 0; scale < kv::numMelodyScales; ++scale)
            for (int range = 1; range <= 3; ++range)
                for (int length : { 16, 32, 64 })
                    for (int progression = 0; progression < kv::numMelodyProgressions; ++progression)
                    {
                        kv::Melody m;
                        m.style = style;
                        m.scale = scale;
                        m.range = range;
                        m.length = length;
                        m.progression = progression;
                        m.density = 10;
                        m.seed = (uint32_t) (style * 1000 + scale * 50 + range * 7 + length + progression);
                        // Each record is generated fresh and then mutated, and both results must
                        // pass valid.
                        m.generate (false);
                        ASSERT_TRUE (m.valid()) << style << " " << scale << " " << range << " " << length;
                        ASSERT_FALSE (m.steps[0].rest);
                        m.generate (true);
                        ASSERT_TRUE (m.valid());
                    }
}

TEST (MelodyGenerator, ProgressionAnchorsEachQuarterOnItsRoot)
{
    kv::Melody m;
    m.style = 3; // Rising spiral: no draws, the beat lands on the root
    m.range = 1;
    m.progression = 1;
    m.length = 16;
    m.scale = 10; // pentatonic: roots 5 and 6 wrap to 0 and 1
    m.generate (false);
    EXPECT_EQ (m.steps[0].degree, 0);
    EXPECT_EQ (m.steps[4].degree, 0);
    EXPECT_EQ (m.steps[8].degree, 2);
    EXPECT_EQ (m.steps[12].degree, 1);
    // Quarter starts 0, 4, 8 and 12 take the roots 0, 0, 2 and 1 after wrapping into five degrees.
    // Off-beat steps follow the spiral, so step 13 gets (3 + 1) % 5 = 4.
    EXPECT_EQ (m.steps[13].degree, (13 % 5 + 1) % 5);
}

// Step 1's rest flag is its first draw under Rising spiral (no candidate draw) and its
// third under Acid 303 (two candidate draws off the beat); step 0 draws its rest flag too.
TEST (MelodyGenerator, DrawOrderDependsOnStyle)
{
    for (uint32_t seed : { 1u, 7u, 12345u, 0xfffffffeu })
    {
        for (int style : { 0, 3 })
        {
            kv::Melody m;
            m.seed = seed;
            m.style = style;
            m.density = 50;
            m.length = 16;
            m.generate (false);

            // Replays the generator from the same seed to reach the draw that decides step 1's
            // rest flag.
            kv::Xorshift32 rng { seed };
            // Step 0 uses 4 draws (Acid) or 3 (spiral); step 1 then draws its candidate first under Acid.
            for (int i = 0; i < (style == 0 ? 4 + 2 : 3); ++i)
                rng.next();
            // At density 50, a step rests when draw % 100 is 50 or more.
            const bool rest = rng.next() % 100 >= 50;
            EXPECT_EQ (m.steps[1].rest, rest) << "seed " << seed << " style " << style;
        }
    }
}

TEST (MelodyGenerator, LockedStepsSurviveGenerateAndMutate)
{
    kv::Melody m = generated ({});
    // Both steps set their last field, the lock, so across 38 seeds with alternating fresh and
    // mutate passes they must come out unchanged.
    m.steps[3] = { 13, true, true, false, true };
    m.steps[20] = { 1, false, false, true, true };
    const auto locked3 = m.steps[3], locked20 = m.steps[20];
    for (uint32_t seed = 2; seed < 40; ++seed)
    {
        m.seed = seed;
        m.generate ((seed & 1) != 0);
        ASSERT_EQ (m.steps[3], locked3);
        ASSERT_EQ (m.steps[20], locked20);
    }
}

TEST (MelodyGenerator, GoaWalkMovesFromTheStoredDegreeOfALockedStep)
{
    kv::Melody m;
    m.style = 1;
    m.range = 3;
    m.steps[1] = { 15, false, false, false, true };
    m.generate (false);
    // The walk moves at most two degrees per step, starting from the locked step's 15.
    EXPECT_LE (std::abs (m.steps[2].degree - 15), 2);
    EXPECT_LE (std::abs (m.steps[3].degree - m.steps[2].degree), 2);
}

TEST (MelodyGenerator, MutateRewritesAboutFortyFivePercentOfSteps)
{
    int rewritten = 0, total = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        kv::Melody base;
        base.length = 64;
        base.style = 2;
        base.seed = seed;
        base.generate (false);
        for (auto& s : base.steps)
            s.degree = 0, s.rest = true; // a pattern the generator never writes at step 0 and rarely elsewhere
        auto mutated = base;
        mutated.seed = seed + 1000;
        mutated.generate (true);
        for (int j = 1; j < 64; ++j)
        {
            ++total;
            // Step 0 is left out of the count because it never rests.
            rewritten += mutated.steps[(size_t) j] != base.steps[(size_t) j] ? 1 : 0;
        }
        // Mutation never touches steps past the phrase length.
        auto shorter = base;
        shorter.length = 16;
        shorter.generate (true);
        for (int j = 16; j < 64; ++j)
            ASSERT_EQ (shorter.steps[(size_t) j], base.steps[(size_t) j]);
    }
    // Across 200 seeds × 63 steps = 12600 steps, the rewritten share must fall between 0.38 and
    // 0.47.
    const double share = (double) rewritten / total;
    EXPECT_GT (share, 0.38);
    EXPECT_LT (share, 0.47);
}

TEST (MelodyGenerator, NonPositiveLengthDoesNothing)
{
    kv::Melody m;
    m.steps[0] = { 3, true, false, false, false };
    m.length = 0;
    m.generate (false);
    // A zero length returns before writing anything, so step 0 keeps degree 3 and its rest flag.
    EXPECT_EQ (m.steps[0].degree, 3);
    EXPECT_TRUE (m.steps[0].rest);
}

TEST (MelodyValidation, RefusesEachFieldJustOutsideItsRange)
{
    EXPECT_TRUE (kv::Melody {}.valid());
    struct Case
    {
        const char* what;
        void (*breakIt) (kv::Melody&);
    };
    // Each lambda pushes one field just past its limit. With range 2 and seven degrees, 14 is out
    // of range; pentatonic allows 0 to 9.
    const Case cases[] {
        { "length 48", [] (kv::Melody& m) { m.length = 48; } },
        { "seed 0", [] (kv::Melody& m) { m.seed = 0; } },
        { "tempo 39", [] (kv::Melody& m) { m.tempo = 39; } },
        { "tempo 241", [] (kv::Melody& m) { m.tempo = 241; } },
        { "key 12", [] (kv::Melody& m) { m.key = 12; } },
        { "key -1", [] (kv::Melody& m) { m.key = -1; } },
        { "octave 3", [] (kv::Melody& m) { m.octave = 3; } },
        { "scale 12", [] (kv::Melody& m) { m.scale = 12; } },
        { "harmony 8", [] (kv::Melody& m) { m.harmony = 8; } },
        { "progression 5", [] (kv::Melody& m) { m.progression = 5; } },
        { "style 4", [] (kv::Melody& m) { m.style = 4; } },
        { "range 0", [] (kv::Melody& m) { m.range = 0; } },
        { "range 4", [] (kv::Melody& m) { m.range = 4; } },
        { "density 9", [] (kv::Melody& m) { m.density = 9; } },
        { "density 101", [] (kv::Melody& m) { m.density = 101; } },
        { "accents 101", [] (kv::Melody& m) { m.accents = 101; } },
        { "slides -1", [] (kv::Melody& m) { m.slides = -1; } },
        { "gate 9", [] (kv::Melody& m) { m.gate = 9; } },
        { "gate 96", [] (kv::Melody& m) { m.gate = 96; } },
        { "swing 61", [] (kv::Melody& m) { m.swing = 61; } },
        { "degree = range * size", [] (kv::Melody& m) { m.steps[10].degree = 14; } },
        { "degree -1 past the phrase", [] (kv::Melody& m) { m.steps[63].degree = -1; } },
        { "pentatonic degree 10 at range 2", [] (kv::Melody& m) { m.scale = 10; m.steps[0].degree = 10; } },
    };
    for (const auto& c : cases)
    {
        kv::Melody m;
        c.breakIt (m);
        EXPECT_FALSE (m.valid()) << c.what;
    }
    // The accepted extremes: the largest seed, degree 13, swing 60 and tempo 240.
    kv::Melody edge;
    edge.seed = 4294967295u;
    edge.steps[63].degree = 13;
    edge.swing = 60;
    edge.tempo = 240;
    EXPECT_TRUE (edge.valid());
}

TEST (MelodyEquality, ComparesEveryFieldAndFlag)
{
    const kv::Melody base;
    EXPECT_EQ (base, kv::Melody {});
    void (*changes[]) (kv::Melody&) {
        [] (kv::Melody& m) { m.key = 1; },      [] (kv::Melody& m) { m.octave = 0; },
        [] (kv::Melody& m) { m.scale = 1; },    [] (kv::Melody& m) { m.harmony = 1; },
        [] (kv::Melody& m) { m.progression = 1; }, [] (kv::Melody& m) { m.length = 16; },
        [] (kv::Melody& m) { m.style = 1; },    [] (kv::Melody& m) { m.range = 1; },
        [] (kv::Melody& m) { m.density = 84; }, [] (kv::Melody& m) { m.accents = 1; },
        [] (kv::Melody& m) { m.slides = 1; },   [] (kv::Melody& m) { m.gate = 64; },
        [] (kv::Melody& m) { m.swing = 1; },    [] (kv::Melody& m) { m.tempo = 146; },
        [] (kv::Melody& m) { m.seed = 2; },     [] (kv::Melody& m) { m.steps[63].degree = 1; },
        [] (kv::Melody& m) { m.steps[0].rest = true; }, [] (kv::Melody& m) { m.steps[1].accent = true; },
        [] (kv::Melody& m) { m.steps[2].slide = true; }, [] (kv::Melody& m) { m.steps[40].locked = true; },
    };
    for (size_t i = 0; i < std::size (changes); ++i)
    {
        kv::Melody m;
        changes[i] (m);
        // Each lambda changes a different field or step flag, so operator== must compare all of
        // them.
        EXPECT_NE (m, base) << "change " << i;
    }
}

// The voice bank's index operations and its in-place lanes: the index `start` returns is
// the voice that plays, the sounding mask and count follow starts and ends, a stolen
// voice starts clean, and a group of lanes never disturbs the idle voices between
// sounding ones.

#include "engine/VoiceBank.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
TEST (VoiceBank, StartReturnsTheVoiceItPlaysAndTheMaskFollows)
{
    auto bank = std::make_unique<kv::VoiceBank>();
    EXPECT_EQ (bank->soundingMask(), 0u);
    for (int n = 0; n < kv::VoiceBank::size; ++n)
    {
        const int i = bank->start (2, 40 + n, 0.5f);
        EXPECT_EQ (i, n) << "the lowest idle voice";
        EXPECT_EQ (bank->record (i).note, 40 + n);
        EXPECT_EQ (bank->record (i).startOrder, bank->lastStartOrder());
    }
    EXPECT_EQ (bank->soundingMask(), 0xffffu);
    EXPECT_EQ (bank->soundingCount(), 16);

    bank->idle (3);
    bank->idle (3); // already idle: counted once
    EXPECT_EQ (bank->soundingMask(), 0xfff7u);
    EXPECT_EQ (bank->soundingCount(), 15);
    EXPECT_EQ (bank->start (1, 70, 1.0f), 3) << "the freed voice before any steal";

    // Full again: the oldest start is voice 0, whose ring and lanes must start clean.
    bank->lanes().filterMain[0][1][0] = 0.5f;
    bank->lanes().osc1Phase[2][0] = 0.9;
    bank->comb (0)[7] = 0.25f;
    bank->lanes().combWrite[0] = 9;
    EXPECT_EQ (bank->start (1, 80, 1.0f), 0);
    const auto v = bank->voice (0);
    EXPECT_EQ (v.note, 80);
    EXPECT_EQ (v.filterMain[0][1], 0.0f);
    EXPECT_EQ (v.osc1Phase[2], 0.47);
    EXPECT_EQ (v.combBuffer[7], 0.0f);
    EXPECT_EQ (v.combWrite, 0u);
    EXPECT_EQ (bank->soundingMask(), 0xffffu);
    EXPECT_EQ (bank->soundingCount(), 16) << "a stolen voice is counted once";

    bank->reset();
    EXPECT_EQ (bank->soundingMask(), 0u);
    EXPECT_EQ (bank->soundingCount(), 0);
    EXPECT_EQ (bank->lastStartOrder(), 0u);
}

// Voices 0, 2 and 9 sound: each eight runs as a group, and the idle voices inside keep
// their start state exactly, whatever the group computed in their lanes.
TEST (VoiceBank, IdleVoicesInsideAGroupKeepTheirState)
{
    for (const int filterSelect : { 0, 2 })
    {
        kvtest::VoiceRig rig (48000.0, [&] (kv::Params& p) {
            p.unison = 3;
            p.filterSelect = filterSelect; // 2: two stages on the main and the side path
            p.noise = 0.3f;
            p.release = 0.001f;
        });
        for (int n = 0; n < 10; ++n)
            rig.engine.noteOn (1, 40 + n, 0.8f);
        rig.render (64);
        for (int n = 0; n < 10; ++n)
            if (n != 0 && n != 2 && n != 9)
                rig.engine.noteOff (1, 40 + n);
        rig.render (100); // the releases run out
        ASSERT_EQ (rig.engine.voiceBank().soundingMask(), 0b10'0000'0101u) << filterSelect;

        const auto fresh = std::make_unique<kv::VoiceBank>()->voice (0);
        const auto before = rig.voice (0);
        rig.render (200);
        for (const int i : { 1, 3, 4, 5, 6, 7, 8 })
        {
            const auto v = rig.voice (i);
            for (int j = 0; j < kv::Voice::maxCopies; ++j)
            {
                EXPECT_EQ (v.osc1Phase[j], fresh.osc1Phase[j]) << i;
                EXPECT_EQ (v.osc2Phase[j], fresh.osc2Phase[j]) << i;
            }
            EXPECT_EQ (v.subPhase, 0.0) << i;
            for (int stage = 0; stage < 2; ++stage)
                for (int n = 0; n < 2; ++n)
                {
                    EXPECT_EQ (v.filterMain[stage][n], 0.0f) << i;
                    EXPECT_EQ (v.filterSide[stage][n], 0.0f) << i;
                }
        }
        EXPECT_NE (rig.voice (0).osc1Phase[0], before.osc1Phase[0]) << "the sounding voices still run";
        EXPECT_NE (rig.voice (9).filterMain[0][1], 0.0f);
    }
}
} // namespace

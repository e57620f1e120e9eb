// The voices' noise draws: the sequence from the shared generator and where it is left are
// part of the sound, so the fast paths must give exactly what one draw per sounding voice,
// in voice order, gives.

#include "engine/VoiceNoise.h"
#include "engine/Oscillators.h"
#include "engine/Xorshift.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// States along the generator's own run from the engine's seed, and a few others.
constexpr uint32_t seeds[] { 0x87654321u, 1u, 0xffffffffu, 0x80000000u, 0x7fffffffu, 0x12345678u };
} // namespace

TEST (VoiceNoise, SkipEndsWhereTheStepsEnd)
{
    for (const uint32_t seed : seeds)
    {
        uint32_t r = seed;
        for (int n = 0; n < 1000; ++n, kv::xorshift (r))
            for (int steps = 0; steps <= 16; ++steps)
            {
                uint32_t stepped = r, skipped = r;
                for (int i = 0; i < steps; ++i)
                    kv::xorshift (stepped);
                kv::skipXorshift (skipped, steps);
                ASSERT_EQ (skipped, stepped) << std::hex << "state " << r << ", " << std::dec << steps << " steps";
            }
    }
}

TEST (VoiceNoise, StatesConvertAsOneDrawAtATime)
{
    // The extremes, zero, and values that round to float (odd values above 2^24 away from
    // 2^31, at and beside the halfway points).
    const uint32_t states[] { 0u,          1u,          0x7fffffffu, 0x80000000u, 0x80000001u, 0xffffffffu, 0x81000001u,
                              0x81000003u, 0x82000002u, 0x82000006u, 0x7effffffu, 0x7efffffdu, 0xc0000040u, 0xc00000c0u,
                              0x3fffff7fu, 0x40000080u, 0x87654321u, 0x00000080u, 0xfffffff0u, 0x01000001u };
    static_assert (sizeof (states) / sizeof (states[0]) % 4 == 0);
    constexpr int count = sizeof (states) / sizeof (states[0]);
    int32_t words[count];
    float converted[count];
    for (int i = 0; i < count; ++i)
        words[i] = (int32_t) states[i];
    kv::noiseFromStates (words, converted, count);
    for (int i = 0; i < count; ++i)
    {
        // The oscillators' conversion of a state, as osc::whiteNoise makes it after its step.
        const float expected = (float) ((double) states[i] * (1.0 / 2147483648.0) - 1.0);
        EXPECT_EQ (converted[i], expected) << std::hex << states[i];
        EXPECT_EQ (kv::noiseFromState (states[i]), expected) << std::hex << states[i];
    }

    // Along the run, against the oscillators' own draw.
    uint32_t r = seeds[0];
    for (int n = 0; n < 4096; ++n)
    {
        uint32_t drawn = r;
        const float expected = kv::osc::whiteNoise (drawn);
        int32_t word[4] { (int32_t) drawn, 0, 0, 0 };
        float got[4];
        kv::noiseFromStates (word, got, 4);
        ASSERT_EQ (got[0], expected) << std::hex << drawn;
        ASSERT_EQ (kv::noiseFromState (drawn), expected) << std::hex << drawn;
        r = drawn;
    }
}

TEST (VoiceNoise, DrawsPerSoundingVoiceInVoiceOrder)
{
    const uint32_t masks[] { 0x0001u, 0x8000u, 0x8001u, 0x0ff0u, 0x5a5au, 0xffffu, 0x0003u, 0x007fu, 0x00ffu, 0x03ffu };
    for (const uint32_t sounding : masks)
        for (const float level : { 0.25f, 0.0f })
        {
            uint32_t expectedState = seeds[0];
            float expected[16] {};
            for (int i = 0; i < 16; ++i)
                if ((sounding & (1u << i)) != 0)
                    expected[i] = kv::osc::whiteNoise (expectedState);

            uint32_t state = seeds[0];
            float noise[16];
            for (float& x : noise)
                x = 7.0f; // every entry of what is returned is set
            const float* drawn = kv::drawVoiceNoise (state, sounding, __builtin_popcount (sounding), level, noise);
            EXPECT_EQ (state, expectedState) << std::hex << sounding;
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ (drawn[i], level == 0.0f ? 0.0f : expected[i]) << std::hex << sounding << std::dec << ", voice " << i;
        }
}

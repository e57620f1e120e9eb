// The filter and the last stages (comb, drive, pan) of a group of voices side by side, in
// one pass, against the same voices rendered one at a time, for every filter setting and
// drive shape; idle voices inside a group, whatever their lanes hold, keep their state and
// add nothing to the sums.

#include "engine/Drive.h"
#include "engine/StateVariableFilter.h"
#include "engine/VoiceBank.h"
#include "engine/VoiceFilter.h"
#include "engine/VoicePan.h"
#include "engine/VoiceSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Voice i's comb delay, coefficients and write position differ from its neighbours'.
void setUpVoices (kv::VoiceBank& bank)
{
    auto& l = bank.lanes();
    for (int i = 0; i < kv::VoiceBank::size; ++i)
    {
        const float g = std::tan (3.14159265f * (300.0f + 700.0f * (float) i) / 48000.0f);
        const float k = 0.4f;
        l.filterG[i] = g;
        l.filterH[i] = 1.0f / (1.0f + g * (g + k));
        l.combDelay[i] = 2 + 37 * i;
        l.combWrite[i] = (2040 + 3 * i) & (kv::Voice::combLength - 1); // some wrap around soon
    }
}

struct Setting
{
    int filterSelect, filterMode, driveMode;
};

std::string describe (const Setting& s, uint32_t active)
{
    return "select " + std::to_string (s.filterSelect) + " mode " + std::to_string (s.filterMode) + " drive " +
           std::to_string (s.driveMode) + " voices " + std::to_string (active);
}

void expectSameAsOneByOne (const Setting& setting, uint32_t active)
{
    auto group = std::make_unique<kv::VoiceBank>();
    auto single = std::make_unique<kv::VoiceBank>();
    setUpVoices (*group);
    setUpVoices (*single);

    kv::VoiceFrame f;
    f.filterSettings.filterSelect = setting.filterSelect;
    f.filterSettings.filterMode = setting.filterMode;
    f.filterSettings.saturationGain = 2.2f;
    f.comb = 0.5f;
    f.driveGain = 2.5f;
    f.driveMode = setting.driveMode;
    f.panSum = -0.3f;
    f.damping = 0.4f;
    kv::selectVoiceStages (f);
    const std::string what = describe (setting, active);

    for (int n = 0; n < 300; ++n)
    {
        // Idle voices' inputs are not a number: nothing of them may reach a state.
        float main[16], side[16], gain[16];
        for (int i = 0; i < 16; ++i)
        {
            const bool sounds = (active >> i) & 1u;
            const float nan = std::numeric_limits<float>::quiet_NaN();
            main[i] = sounds ? 1.8f * std::sin (0.05f * (float) (n * (i + 1))) : nan;
            side[i] = sounds && n >= 10 * i ? 0.7f * std::cos (0.11f * (float) (n + i)) : (sounds ? 0.0f : nan);
            gain[i] = sounds ? 0.3f + 0.05f * (float) i : nan;
        }
        // The group adds its voices into the sums in voice order, as one voice after
        // another does: the rounding of each add shows an order that differs.
        float groupSum[2] { 0.25f, -0.5f };
        kv::filterAndFinishVoiceLanes (*group, active, f, main, side, gain, groupSum);
        float sum[2] { 0.25f, -0.5f };
        for (int i = 0; i < 16; ++i)
            if ((active >> i) & 1u)
                kv::filterAndFinishVoiceLanes (*single, 1u << i, f, main, side, gain, sum);
        ASSERT_EQ (groupSum[0], sum[0]) << what << ", sample " << n;
        ASSERT_EQ (groupSum[1], sum[1]) << what << ", sample " << n;
        ASSERT_TRUE (std::isfinite (sum[0]) && std::isfinite (sum[1])) << what;
    }

    // The sounding voices' states match; the idle ones keep their start state.
    const auto fresh = std::make_unique<kv::VoiceBank>();
    setUpVoices (*fresh);
    for (int i = 0; i < 16; ++i)
    {
        const auto& expected = ((active >> i) & 1u) ? *single : *fresh;
        const auto a = group->voice (i), b = expected.voice (i);
        EXPECT_EQ (std::memcmp (a.filterMain, b.filterMain, sizeof a.filterMain), 0) << what << ", voice " << i;
        EXPECT_EQ (std::memcmp (a.filterSide, b.filterSide, sizeof a.filterSide), 0) << what << ", voice " << i;
        EXPECT_EQ (a.combWrite, b.combWrite) << what << ", voice " << i;
        EXPECT_EQ (std::memcmp (a.combBuffer, b.combBuffer, kv::Voice::combLength * sizeof (float)), 0) << what << ", voice " << i;
    }
}

TEST (VoiceFinishLanes, AGroupSoundsAsItsVoicesOneByOneAndIdleVoicesKeepTheirState)
{
    const Setting settings[] {
        { 0, 0, 0 }, { 0, 1, 0 }, { 0, 2, 0 }, { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 },
        { 4, 0, 0 }, { 5, 0, 0 }, { 6, 0, 0 }, { 2, 0, 1 }, { 2, 0, 2 }, { 0, 1, 2 },
    };
    // All sixteen (two groups of eight), one group of four, a sparse eight beside a lone
    // voice in the other eight.
    for (const uint32_t active : { 0xffffu, 0x00f0u, 0x02a5u })
        for (const auto& s : settings)
            expectSameAsOneByOne (s, active);
}
// Each filter setting, comb setting and drive shape runs a kernel of its own: a voice
// inside a group comes out as the one-voice stages (filter stages, comb ring, shape, pan)
// make it, unknown shapes soft.
TEST (VoiceFinishLanes, EachFilterCombAndDriveSettingShapesAsTheOneVoiceStages)
{
    enum Response
    {
        low,
        band,
        high
    };
    const struct
    {
        int filterSelect, filterMode;
        Response response;
        int stages;
        bool filtersSide, saturated;
    } filters[] {
        { 0, 0, low, 1, false, false }, { 0, 1, low, 2, false, true },  { 0, 2, band, 1, false, false }, // legacy: side dry
        { 1, 0, low, 1, true, false },  { 2, 0, low, 2, true, false },  { 3, 0, high, 1, true, false },
        { 4, 0, high, 2, true, false }, { 5, 0, band, 1, true, false }, { 6, 0, band, 2, true, false },
    };
    const struct
    {
        float comb;
        int driveMode;
    } cases[] { { 0.0f, 0 }, { 0.0f, 1 }, { 0.0f, 2 }, { 0.0f, 5 }, { 0.5f, 0 }, { 0.5f, 1 }, { 0.5f, 2 }, { 0.5f, 5 } };
    constexpr int voice = 3;
    constexpr float saturationGain = 2.2f;
    for (const auto& filter : filters)
        for (const auto& c : cases)
        {
            auto bank = std::make_unique<kv::VoiceBank>();
            setUpVoices (*bank);
            const kv::SvfCoefficients coefficients { bank->lanes().filterG[voice], bank->lanes().filterH[voice], 0.4f };
            float mainStages[2][2] {}, sideStages[2][2] {};
            std::vector<float> ring (kv::Voice::combLength, 0.0f);
            uint64_t write = (uint64_t) bank->lanes().combWrite[voice];
            const int delay = bank->lanes().combDelay[voice];
            const auto stages = [&] (float (&state)[2][2], float x, bool saturated) {
                const auto pick = [&] (const kv::SvfOutputs& o) {
                    return filter.response == low ? o.low : filter.response == band ? o.band : o.high;
                };
                x = pick (kv::svfTick (state[0], x, coefficients));
                if (saturated)
                    x = kv::tanhFast (x * saturationGain);
                return filter.stages == 2 ? pick (kv::svfTick (state[1], x, coefficients)) : x;
            };

            kv::VoiceFrame f;
            f.comb = c.comb;
            f.driveGain = 2.5f;
            f.driveMode = c.driveMode;
            f.panSum = 0.4f;
            f.filterSettings.filterSelect = filter.filterSelect;
            f.filterSettings.filterMode = filter.filterMode;
            f.filterSettings.saturationGain = saturationGain;
            f.damping = coefficients.k;
            kv::selectVoiceStages (f);
            const std::string what = "select " + std::to_string (filter.filterSelect) + " mode " + std::to_string (filter.filterMode) +
                                     " comb " + std::to_string (c.comb) + " drive " + std::to_string (c.driveMode);
            for (int n = 0; n < 300; ++n)
            {
                // The other voices of the group run at gain 0: the sum is then this voice's share.
                float main[16], side[16], gain[16];
                for (int i = 0; i < 16; ++i)
                {
                    main[i] = 1.5f * std::sin (0.07f * (float) (n * (i + 1)));
                    side[i] = 0.2f * std::cos (0.03f * (float) (n + i));
                    gain[i] = i == voice ? 0.4f + 0.02f * (float) i : 0.0f;
                }
                float sum[2] {};
                kv::filterAndFinishVoiceLanes (*bank, 0x00ffu, f, main, side, gain, sum);

                float y = stages (mainStages, main[voice], filter.saturated);
                const float s = filter.filtersSide ? stages (sideStages, side[voice], false) : side[voice];
                if (c.comb > 0.0f)
                    y = kv::runComb (ring.data(), write, y, c.comb, delay);
                y = kv::shapeDrive (y * f.driveGain, c.driveMode);
                float expectedLeft = 0.0f, expectedRight = 0.0f;
                kv::panIntoSum (y, s, gain[voice], f.panSum, expectedLeft, expectedRight);
                ASSERT_EQ (sum[0], expectedLeft) << what << ", sample " << n;
                ASSERT_EQ (sum[1], expectedRight) << what << ", sample " << n;
            }
        }
}
} // namespace

#pragma once
// Places one voice in the stereo sum: the pan sum moves the voice between the channels
// (never fully to one side) and the unison side signal spreads its copies.

// Written once for one voice (float) and for voices side by side (engine/Lanes.h).

#include "engine/Lanes.h"

#include <algorithm>
#include <type_traits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi" // inlined: no vector crosses a call

namespace kv
{
inline constexpr float voiceLevel = 0.17f; // headroom for sixteen voices

// A voice's share of the left and right sums.
template <typename F> KV_LANE_INLINE void panLanes (F y, F side, F gain, float panSum, F& left, F& right) noexcept
{
    const float pan = std::clamp (0.8f * panSum, -0.9f, 0.9f);
    const F s = 0.15f * side;
    left = (1.0f - pan) * (y - s) * gain * voiceLevel;
    right = (1.0f + pan) * (y + s) * gain * voiceLevel;
}

// Adds the voices' shares into sum[0] (left) and sum[1] (right) one voice after another,
// lowest lane first, as a loop over the voices would: the two channels side by side in
// one register, each add rounded as the scalar add. Lanes of idle voices must hold -0,
// which leaves any sum as it is.
template <typename F> KV_LANE_INLINE void addInVoiceOrder (F left, F right, float* sum) noexcept
{
    if constexpr (std::is_floating_point_v<F>)
    {
        sum[0] += left;
        sum[1] += right;
    }
    else
    {
        using Four = lanes::Lanes<4>::Floats;
        using TwoDoubles = double __attribute__ ((vector_size (16)));
        double both; // the two sums in one load; the two upper lanes are not read
        __builtin_memcpy (&both, sum, sizeof both);
        Four total = (Four) TwoDoubles { both, 0.0 };
        // Voice i's pair (left, right) lies in the low half of a four, voice i + 1's in the high.
        const auto addPairs = [&total](Four pairs) __attribute__ ((always_inline))
        {
            total += pairs;
            total += __builtin_shufflevector (pairs, pairs, 2, 3, 2, 3);
        };
        if constexpr (sizeof (F) == sizeof (Four))
        {
            addPairs (__builtin_shufflevector (left, right, 0, 4, 1, 5));
            addPairs (__builtin_shufflevector (left, right, 2, 6, 3, 7));
        }
        else
        {
            // Interleaved within each half of the register, as one unpack instruction each.
            static_assert (sizeof (F) == 2 * sizeof (Four));
            const F low = __builtin_shufflevector (left, right, 0, 8, 1, 9, 4, 12, 5, 13);
            const F high = __builtin_shufflevector (left, right, 2, 10, 3, 11, 6, 14, 7, 15);
            addPairs (__builtin_shufflevector (low, low, 0, 1, 2, 3));
            addPairs (__builtin_shufflevector (high, high, 0, 1, 2, 3));
            addPairs (__builtin_shufflevector (low, low, 4, 5, 6, 7));
            addPairs (__builtin_shufflevector (high, high, 4, 5, 6, 7));
        }
        both = ((TwoDoubles) total)[0];
        __builtin_memcpy (sum, &both, sizeof both);
    }
}

inline void panIntoSum (float y, float side, float gain, float panSum, float& sumL, float& sumR) noexcept
{
    float left, right;
    panLanes (y, side, gain, panSum, left, right);
    sumL += left;
    sumR += right;
}
} // namespace kv

#pragma GCC diagnostic pop

#pragma once
// Places one voice in the stereo sum: the pan sum moves the voice between the channels
// (never fully to one side) and the unison side signal spreads its copies.

// Written once for one voice (float) and for voices side by side (engine/Lanes.h).

#include "engine/Lanes.h"

#include <algorithm>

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

inline void panIntoSum (float y, float side, float gain, float panSum, float& sumL, float& sumR) noexcept
{
    float left, right;
    panLanes (y, side, gain, panSum, left, right);
    sumL += left;
    sumR += right;
}
} // namespace kv

#pragma GCC diagnostic pop

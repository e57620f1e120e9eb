#pragma once
// Places one voice in the stereo sum: the pan sum moves the voice between the channels
// (never fully to one side) and the unison side signal spreads its copies.

#include <algorithm>

namespace kvref
{
inline constexpr float voiceLevel = 0.17f; // headroom for sixteen voices

inline void panIntoSum (float y, float side, float gain, float panSum, float& sumL, float& sumR) noexcept
{
    const float pan = std::clamp (0.8f * panSum, -0.9f, 0.9f);
    const float s = 0.15f * side;
    sumL += (1.0f - pan) * (y - s) * gain * voiceLevel;
    sumR += (1.0f + pan) * (y + s) * gain * voiceLevel;
}
} // namespace kvref

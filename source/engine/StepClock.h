#pragma once
// Step lengths of the `arpRate` choices in quarter notes ("1/8", "1/16", "1/16 T",
// "1/32"), shared by the movement clock and the melody playback.

#include <algorithm>
#include <array>

namespace kv
{
inline constexpr std::array<double, 4> stepLengths { 0.5, 0.25, 1.0 / 6.0, 0.125 };

inline double stepLength (int arpRate) noexcept
{
    return stepLengths[(size_t) std::clamp (arpRate, 0, 3)];
}
} // namespace kv

#pragma once
// Step lengths of the `arpRate` choices ("1/8", "1/16", "1/16 T", "1/32"), shared by
// the movement clock and the melody playback. Each length is a whole fraction of a
// quarter note, so the clock multiplies by the step count per quarter note: exact for
// the triplet too, and cheaper than dividing every sample.

#include <algorithm>
#include <array>
#include <cstdint>

namespace kvref
{
inline constexpr std::array<int, 4> stepsPerQuarter { 2, 4, 6, 8 };

inline double stepLength (int arpRate) noexcept
{
    return 1.0 / stepsPerQuarter[(size_t) std::clamp (arpRate, 0, 3)];
}

// Position in steps of a clock position in quarter notes.
inline double stepPosition (double ppq, int arpRate) noexcept
{
    return ppq * stepsPerQuarter[(size_t) std::clamp (arpRate, 0, 3)];
}

// floor() for positions well inside the int64 range, without the library call.
inline int64_t floorStep (double position) noexcept
{
    const auto truncated = (int64_t) position;
    return truncated - ((double) truncated > position ? 1 : 0);
}
} // namespace kvref

#pragma once
// A skewed range does not map a value to 0..1 and back exactly, so the normalised position
// that reads as a given value is searched for: a few float steps either side of the first guess.

#include <algorithm>
#include <cmath>
#include <optional>

namespace kv
{
// The position in 0..1 near `guess` whose `reading` is exactly `target`, if there is one close by.
template <typename Reading> std::optional<float> exactPosition (float guess, float target, Reading&& reading)
{
    float up = guess, down = guess;
    for (int step = 0; step < 64; ++step)
    {
        if (reading (up) == target)
            return up;
        if (reading (down) == target)
            return down;
        up = std::min (1.0f, std::nextafter (up, 2.0f));
        down = std::max (0.0f, std::nextafter (down, -1.0f));
    }
    return std::nullopt;
}
} // namespace kv

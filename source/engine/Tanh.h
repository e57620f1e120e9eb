#pragma once
// tanh for the per-sample saturators (drive, comb feedback, the "Acid 24" stage).
// Computed through one double exp, it agrees with std::tanh to the last float bit or
// so, at a fraction of the cost of the float library routine.

#include <cmath>

namespace kv
{
inline float tanhFast (float x) noexcept
{
    if (std::abs (x) < 1.0e-9f)
        return x; // tanh(x) == x in float here; also keeps signed zero
    if (x > 20.0f)
        return 1.0f;
    if (x < -20.0f)
        return -1.0f;
    const double e = std::exp (2.0 * (double) x);
    return (float) ((e - 1.0) / (e + 1.0));
}
} // namespace kv

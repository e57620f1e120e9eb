#pragma once
// tanh for the per-sample saturators (drive, comb feedback, the "Acid 24" stage, the
// rooms and the output stage). Formed in double from one exp, it agrees with std::tanh
// to about the last float bit; the exp is the inline one, so no library call per sample.

#include "engine/FastMath.h"

#include <cmath>

namespace kv
{
inline float tanhFast (float x) noexcept
{
    const double d = (double) x;
    if (std::abs (d) < 0.01) // series: exact in float, and keeps signed zero
    {
        const double d2 = d * d;
        return (float) (d * (1.0 - d2 * (1.0 / 3.0 - d2 * (2.0 / 15.0))));
    }
    if (std::abs (d) > 20.0) // also keeps exp away from overflow
        return d > 0.0 ? 1.0f : -1.0f;
    const double e = fast::exp (2.0 * d);
    return (float) ((e - 1.0) / (e + 1.0));
}
} // namespace kv

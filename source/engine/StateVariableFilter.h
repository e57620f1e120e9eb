#pragma once
// One topology-preserving state-variable filter stage (trapezoidal integrators), with
// the coefficients every stage of a voice shares: g = tan(pi fc / fs), damping k and
// h = 1 / (1 + g (g + k)). Stable for any g > 0 and k > 0.

#include "engine/Lanes.h"

#include <algorithm>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv
{
struct SvfCoefficients
{
    float g = 0.1f;
    float h = 1.0f;
    float k = 2.0f;
};

struct SvfOutputs
{
    float low;
    float band;
    float high;
};

// Damping from the resonance knob: 2 (none) down to 0.2425 at the 0.95 limit.
inline float resonanceDamping (float resonance) noexcept
{
    return 2.0f - 1.85f * std::clamp (resonance, 0.0f, 0.95f);
}

inline SvfCoefficients svfCoefficients (double cutoffHz, double sampleRate, float k) noexcept
{
    constexpr double pi = 3.141592653589793;
    SvfCoefficients c;
    c.g = (float) std::tan (pi * cutoffHz / sampleRate);
    c.k = k;
    c.h = (float) (1.0 / (1.0 + (double) c.g * ((double) c.g + (double) k)));
    return c;
}

// One tick on integrator states ic1, ic2 with coefficients g, h (per voice) and damping k:
// written once for one voice (float) and for voices side by side (engine/Lanes.h).
template <typename T> struct SvfLaneOutputs
{
    T low;
    T band;
    T high;
};

template <typename T> KV_LANE_INLINE SvfLaneOutputs<T> svfTickLanes (T& ic1, T& ic2, T input, T g, T h, float k) noexcept
{
    const T bp = h * (ic1 + g * (input - ic2));
    const T lp = ic2 + g * bp;
    ic1 = 2.0f * bp - ic1;
    ic2 = 2.0f * lp - ic2;
    return { lp, bp, input - k * bp - lp };
}

// state[0], state[1]: the two integrator states.
inline SvfOutputs svfTick (float state[2], float input, const SvfCoefficients& c) noexcept
{
    const auto o = svfTickLanes (state[0], state[1], input, c.g, c.h, c.k);
    return { o.low, o.band, o.high };
}
} // namespace kv

#pragma GCC diagnostic pop

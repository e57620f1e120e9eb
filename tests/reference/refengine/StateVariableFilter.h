#pragma once
// One topology-preserving state-variable filter stage (trapezoidal integrators), with
// the coefficients every stage of a voice shares: g = tan(pi fc / fs), damping k and
// h = 1 / (1 + g (g + k)). Stable for any g > 0 and k > 0.

#include <algorithm>
#include <cmath>

namespace kvref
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

// state[0], state[1]: the two integrator states.
inline SvfOutputs svfTick (float state[2], float input, const SvfCoefficients& c) noexcept
{
    const float bp = c.h * (state[0] + c.g * (input - state[1]));
    const float lp = state[1] + c.g * bp;
    state[0] = 2.0f * bp - state[0];
    state[1] = 2.0f * lp - state[1];
    return { lp, bp, input - c.k * bp - lp };
}
} // namespace kvref

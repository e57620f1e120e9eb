#pragma once
// Small helpers shared by the delay-based effects: sample counts from times, the
// flush that keeps decaying tails out of the denormal range, and linear taps.

#include "engine/FastMath.h"
#include "engine/Tanh.h"

#include <cmath>
#include <type_traits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi" // inlined: no vector crosses a call

namespace kv
{
inline constexpr double twoPi = 6.283185307179586;

// A time product truncated to whole samples. Products such as 0.009 x 48000 land a
// rounding error below the whole number in binary; they count as that number.
inline int wholeSamples (double samples) noexcept
{
    return (int) std::floor (samples + 1.0e-7);
}

// |x| lane by lane: the sign bits cleared.
template <typename F> KV_LANE_INLINE F magnitude (F x) noexcept
{
    using Bits = decltype (x < x);
    return (F) ((Bits) x & (Bits {} + 0x7fffffff));
}

// Recirculating states decay geometrically; below this they are inaudible and are
// set to zero so a silent tail never reaches the slow denormal range. Runs on a float or
// on a vector of floats, lane by lane alike.
template <typename F> KV_LANE_INLINE F flushTiny (F x) noexcept
{
    if constexpr (std::is_floating_point_v<F>)
        return std::abs (x) < 1.0e-20f ? 0.0f : x;
    else
        return magnitude (x) < 1.0e-20f ? F {} : x;
}

// Left and right side by side in the low lanes of one SSE register; the upper two lanes
// ride along unused (or carry a second pair, where an effect has four lines).
using StereoLanes = lanes::Lanes<4>::Floats;

// Runs a stage written for the running pair on a plain left and right sample.
template <typename Stage> KV_LANE_INLINE void onStereoPair (float& left, float& right, Stage&& stage) noexcept
{
    StereoLanes x { left, right, left, right };
    stage (x);
    left = x[0];
    right = x[1];
}

// The smallest power of two that holds `samples`, for rings read through a mask.
inline int ringSize (int samples) noexcept
{
    int size = 1;
    while (size < samples)
        size *= 2;
    return size;
}

// A sweep phase in turns, stepped by `rate` Hz each sample. The step is divided out only
// when the rate or the sample rate moves, and the phase wraps by whole turns only when it
// leaves 0..1, as subtracting its whole part each sample would.
class Sweep
{
public:
    void prepare (double sampleRate) noexcept
    {
        sr = sampleRate;
        step = (double) rate / sr;
    }

    void setRate (float hz) noexcept
    {
        rate = hz;
        step = (double) rate / sr;
    }

    double advance() noexcept
    {
        phase += step;
        if (! (phase >= 0.0 && phase < 1.0))
            phase -= std::floor (phase);
        return phase;
    }

    // n samples on; the last phase. The steps all run one way, so where the phase starts
    // and ends within 0..1, it never left it between: the adds alone, without the test.
    double advance (int n) noexcept
    {
        double end = phase;
        for (int j = 0; j < n; ++j)
            end += step;
        if (phase >= 0.0 && phase < 1.0 && end >= 0.0 && end < 1.0)
            phase = end;
        else
            for (int j = 0; j < n; ++j)
                advance();
        return phase;
    }

    double stepPerSample() const noexcept { return step; }

    double phase = 0.0;

private:
    double sr = 48000.0;
    float rate = 0.0f;
    double step = 0.0;
};

// Two sweeps side by side in double precision (the chorus taps, the phaser channels).
using StereoDoubles = double __attribute__ ((vector_size (2 * sizeof (double))));
using StereoInts = int __attribute__ ((vector_size (2 * sizeof (int))));

// fast::sinTurns on both lanes at once, for |t| < 2^31 turns (the whole part fits an int):
// the same operations in the same order, so each lane matches the scalar bit for bit.
KV_LANE_INLINE StereoDoubles sinTurns (StereoDoubles t) noexcept
{
    return fast::detail::sinOfFraction (t - __builtin_convertvector(__builtin_convertvector(t, StereoInts), StereoDoubles));
}

} // namespace kv

#pragma GCC diagnostic pop

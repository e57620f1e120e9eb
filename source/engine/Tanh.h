#pragma once
// tanh for the per-sample saturators (drive, comb feedback, the "Acid 24" stage, the
// rooms and the output stage): a rational fit (odd degree 13 over even degree 6) on
// [-7.9, 7.9], where tanh reaches 1 in float, in float arithmetic with one division and
// no exp. Within 6 float steps of the exact value (3.5e-7 relative), odd, exactly +-1
// beyond the range, signed zero and tiny inputs kept, not a number passed through.
//
// `tanhLanes` runs the same operations on a float or on a vector of floats (engine/Lanes.h),
// so a lane of a vector gives the bit pattern the scalar form gives for that input.

#include "engine/Lanes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi" // inlined: no vector crosses a call

namespace kv
{
template <typename F> KV_LANE_INLINE F tanhLanes (F input) noexcept
{
    constexpr float limit = 7.90531110763549805f;
    constexpr float tiny = 0.0004f; // below this tanh x = x to within float rounding
    // Comparisons that are false for not a number, so it passes through the clamp.
    F x = input > limit ? F {} + limit : input;
    x = x < -limit ? F {} - limit : x;
    const F x2 = x * x;
    F p = F {} - 2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    F q = F {} + 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    const F shaped = x * p / q;
    return (input < tiny) & (input > -tiny) ? input : shaped;
}

inline float tanhFast (float x) noexcept
{
    return tanhLanes (x);
}
} // namespace kv

#pragma GCC diagnostic pop

#pragma once
// The end of the chain: one-pole low and high cuts, the saturating output gain,
// stereo width on the whole mix, a 10 Hz DC blocker and the final clamp.

#include "engine/EffectMath.h"
#include "shell/Params.h"

#include <algorithm>
#include <cmath>

namespace kv
{
class OutputStage
{
public:
    // About +9 dB of drive into the saturation at full gain.
    static constexpr float gainDrive = 2.818383f;

    void prepare (double sampleRate) noexcept
    {
        sr = sampleRate;
        dcCoeff = (float) std::exp (-twoPi * 10.0 / sr);
        formCuts(); // the rate has moved
        reset();
    }

    void reset() noexcept { lowState = highState = dcInput = dcOutput = StereoLanes {}; }

    // The cuts engage away from their defaults; their coefficients are formed when they move.
    void setParams (const Params& p) noexcept
    {
        lowCut = p.fxLowCut > 20.0f;
        highCut = p.fxHighCut < 20000.0f;
        if (p.fxLowCut != lowCutHz || p.fxHighCut != highCutHz)
        {
            lowCutHz = p.fxLowCut;
            highCutHz = p.fxHighCut;
            formCuts();
        }
        widthTarget = p.stereoWidth;
    }

    float dcBlockerCoefficient() const noexcept { return dcCoeff; }

    // `widthSmooth` follows `stereoWidth` here with the 10 ms coefficient. Inlined into the
    // chain; left and right side by side in lanes 0 and 1 (the upper pair is a copy). The
    // chain runs the two steps itself, so the saturation can share one tanh with the
    // room's.
    __attribute__ ((always_inline)) void process (float& left, float& right, float gainSmooth, float& widthSmooth,
                                                  float widthCoeff) noexcept
    {
        finish (tanhLanes (drive (StereoLanes { left, right, left, right }, gainSmooth)), left, right, widthSmooth, widthCoeff);
    }

    // The cuts and the gain: what goes into the saturation. `x` is the pair, left and right
    // in lanes 0 and 1, copied in 2 and 3.
    __attribute__ ((always_inline)) StereoLanes drive (StereoLanes x, float gainSmooth) noexcept
    {
        if (lowCut)
            x = x - onePole (lowState, x, lowCoeff);
        if (highCut)
            x = onePole (highState, x, highCoeff);
        return x * gainSmooth * gainDrive;
    }

    // From the saturated pair (lanes 0 and 1, copied in 2 and 3) to the output.
    __attribute__ ((always_inline)) void finish (StereoLanes x, float& left, float& right, float& widthSmooth, float widthCoeff) noexcept
    {
        widthSmooth += (widthTarget - widthSmooth) * widthCoeff;
        if (widthSmooth != 1.0f)
        {
            // Mid plus side on the left, mid minus side on the right: the swapped pair gives
            // the right lane the same mid and the side negated.
            const StereoLanes swapped = __builtin_shufflevector (x, x, 1, 0, 3, 2);
            const StereoLanes mid = (x + swapped) / 2.0f;
            x = mid + (x - swapped) / 2.0f * widthSmooth;
        }

        // The DC blocker, then the clamp to full scale.
        const StereoLanes y = x - dcInput + dcCoeff * dcOutput;
        dcInput = x;
        dcOutput = flushTiny (y);
        const StereoLanes out = y < -1.0f ? StereoLanes {} - 1.0f : (y > 1.0f ? StereoLanes {} + 1.0f : y);
        left = out[0];
        right = out[1];
    }

private:
    // A one-pole low pass: moves `state` toward x and returns it.
    KV_LANE_INLINE static StereoLanes onePole (StereoLanes& state, StereoLanes x, float coeff) noexcept
    {
        state = flushTiny (state + (x - state) * coeff);
        return state;
    }

    float onePoleCoefficient (float hz) const noexcept { return (float) (1.0 - std::exp (-twoPi * (double) hz / sr)); }

    void formCuts() noexcept
    {
        lowCoeff = onePoleCoefficient (lowCutHz);
        highCoeff = onePoleCoefficient (highCutHz);
    }

    double sr = 48000.0;
    float dcCoeff = 0.99869185f; // 10 Hz at 48 kHz until `prepare` sets the real rate
    float lowCoeff = 0.0f, highCoeff = 0.0f;
    bool lowCut = false, highCut = false;
    float lowCutHz = Params().fxLowCut, highCutHz = Params().fxHighCut;
    float widthTarget = 1.0f;
    StereoLanes lowState {}, highState {};
    StereoLanes dcInput {}, dcOutput {};
};
} // namespace kv

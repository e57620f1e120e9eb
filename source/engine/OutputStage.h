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
        return drivePair (x, gainSmooth, lowState, highState);
    }

    // The same in place on a run of pairs, each with its sample's smoothed gain, the cuts'
    // states held in registers across the run.
    __attribute__ ((always_inline)) void drive (StereoLanes* x, int n, const float* gainSmooth) noexcept
    {
        if (! (lowCut || highCut))
        {
            for (int j = 0; j < n; ++j)
                x[j] = x[j] * gainSmooth[j] * gainDrive;
            return;
        }
        StereoLanes low = lowState, high = highState;
        for (int j = 0; j < n; ++j)
            x[j] = drivePair (x[j], gainSmooth[j], low, high);
        lowState = low;
        highState = high;
    }

    // From the saturated pair (lanes 0 and 1, copied in 2 and 3) to the output.
    __attribute__ ((always_inline)) void finish (StereoLanes x, float& left, float& right, float& widthSmooth, float widthCoeff) noexcept
    {
        const StereoLanes out = finishPair (x, widthSmooth, widthCoeff, dcInput, dcOutput);
        left = out[0];
        right = out[1];
    }

    // The same for a run of saturated pairs, each in lanes 2 and 3 (as the chain's shared
    // saturator leaves them), written into left[0..n) and right[0..n) as if added into
    // zeros (a -0 leaves as +0), as a run of the engine's render gives them.
    __attribute__ ((always_inline)) void finishIntoZeros (const StereoLanes* saturated, int n, float* left, float* right,
                                                          float& widthSmooth, float widthCoeff) noexcept
    {
        float width = widthSmooth;
        StereoLanes in = dcInput, out = dcOutput;
        for (int j = 0; j < n; ++j)
        {
            const StereoLanes y =
                0.0f + finishPair (__builtin_shufflevector (saturated[j], saturated[j], 2, 3, 2, 3), width, widthCoeff, in, out);
            left[j] = y[0];
            right[j] = y[1];
        }
        widthSmooth = width;
        dcInput = in;
        dcOutput = out;
    }

private:
    // The cuts and the gain for one pair, with the cuts' states passed in (the object's, or
    // a run's copies held in registers).
    KV_LANE_INLINE StereoLanes drivePair (StereoLanes x, float gainSmooth, StereoLanes& low, StereoLanes& high) const noexcept
    {
        if (lowCut)
            x = x - onePole (low, x, lowCoeff);
        if (highCut)
            x = onePole (high, x, highCoeff);
        return x * gainSmooth * gainDrive;
    }

    // Width, DC blocker and clamp for one pair, with the smoothed width and the blocker's
    // states passed in (the object's, or a run's copies held in registers).
    KV_LANE_INLINE StereoLanes finishPair (StereoLanes x, float& widthSmooth, float widthCoeff, StereoLanes& in,
                                           StereoLanes& out) const noexcept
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
        const StereoLanes y = x - in + dcCoeff * out;
        in = x;
        out = flushTiny (y);
        return y < -1.0f ? StereoLanes {} - 1.0f : (y > 1.0f ? StereoLanes {} + 1.0f : y);
    }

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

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

    void reset() noexcept
    {
        lowState[0] = lowState[1] = highState[0] = highState[1] = 0.0f;
        dcInput[0] = dcInput[1] = dcOutput[0] = dcOutput[1] = 0.0f;
    }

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
    // chain, with the two channels in locals rather than behind the caller's references.
    __attribute__ ((always_inline)) void process (float& left, float& right, float gainSmooth, float& widthSmooth,
                                                  float widthCoeff) noexcept
    {
        float l = left, r = right;
        if (lowCut)
        {
            l = l - onePole (lowState[0], l, lowCoeff);
            r = r - onePole (lowState[1], r, lowCoeff);
        }
        if (highCut)
        {
            l = onePole (highState[0], l, highCoeff);
            r = onePole (highState[1], r, highCoeff);
        }

        const auto shaped = tanhLanes (lanes::Lanes<4>::Floats { l * gainSmooth * gainDrive, r * gainSmooth * gainDrive, 0.0f, 0.0f });
        l = shaped[0];
        r = shaped[1];

        widthSmooth += (widthTarget - widthSmooth) * widthCoeff;
        if (widthSmooth != 1.0f)
        {
            const float mid = (l + r) / 2.0f;
            const float side = (l - r) / 2.0f * widthSmooth;
            l = mid + side;
            r = mid - side;
        }

        left = blockDc (0, l);
        right = blockDc (1, r);
    }

private:
    // A one-pole low pass: moves `state` toward x and returns it.
    static float onePole (float& state, float x, float coeff) noexcept
    {
        state = flushTiny (state + (x - state) * coeff);
        return state;
    }

    float blockDc (int c, float x) noexcept
    {
        const float y = x - dcInput[c] + dcCoeff * dcOutput[c];
        dcInput[c] = x;
        dcOutput[c] = flushTiny (y);
        return std::clamp (y, -1.0f, 1.0f);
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
    float lowState[2] {}, highState[2] {};
    float dcInput[2] {}, dcOutput[2] {};
};
} // namespace kv

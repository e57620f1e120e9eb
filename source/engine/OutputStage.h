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
        reset();
    }

    void reset() noexcept
    {
        lowState[0] = lowState[1] = highState[0] = highState[1] = 0.0f;
        dcInput[0] = dcInput[1] = dcOutput[0] = dcOutput[1] = 0.0f;
        lowCutHz = highCutHz = -1.0f; // forces the coefficients to be formed again
    }

    float dcBlockerCoefficient() const noexcept { return dcCoeff; }

    // `widthSmooth` follows `stereoWidth` here with the 10 ms coefficient.
    void process (float& left, float& right, const Params& p, float gainSmooth, float& widthSmooth, float widthCoeff) noexcept
    {
        const bool lowCut = p.fxLowCut > 20.0f;
        const bool highCut = p.fxHighCut < 20000.0f;
        if (lowCut && p.fxLowCut != lowCutHz)
        {
            lowCutHz = p.fxLowCut;
            lowCoeff = onePoleCoefficient (lowCutHz);
        }
        if (highCut && p.fxHighCut != highCutHz)
        {
            highCutHz = p.fxHighCut;
            highCoeff = onePoleCoefficient (highCutHz);
        }
        float* channels[2] = { &left, &right };
        for (int c = 0; c < 2; ++c)
        {
            float& x = *channels[c];
            if (lowCut)
            {
                lowState[c] = flushTiny (lowState[c] + (x - lowState[c]) * lowCoeff);
                x = x - lowState[c];
            }
            if (highCut)
            {
                highState[c] = flushTiny (highState[c] + (x - highState[c]) * highCoeff);
                x = highState[c];
            }
        }

        const auto shaped =
            tanhLanes (lanes::Lanes<4>::Floats { left * gainSmooth * gainDrive, right * gainSmooth * gainDrive, 0.0f, 0.0f });
        left = shaped[0];
        right = shaped[1];

        widthSmooth += (p.stereoWidth - widthSmooth) * widthCoeff;
        if (widthSmooth != 1.0f)
        {
            const float mid = (left + right) / 2.0f;
            const float side = (left - right) / 2.0f * widthSmooth;
            left = mid + side;
            right = mid - side;
        }

        for (int c = 0; c < 2; ++c)
        {
            float& x = *channels[c];
            const float y = x - dcInput[c] + dcCoeff * dcOutput[c];
            dcInput[c] = x;
            dcOutput[c] = flushTiny (y);
            x = std::clamp (y, -1.0f, 1.0f);
        }
    }

private:
    float onePoleCoefficient (float hz) const noexcept { return (float) (1.0 - std::exp (-twoPi * (double) hz / sr)); }

    double sr = 48000.0;
    float dcCoeff = 0.99869185f; // 10 Hz at 48 kHz until `prepare` sets the real rate
    float lowCoeff = 0.0f, highCoeff = 0.0f;
    float lowCutHz = -1.0f, highCutHz = -1.0f;
    float lowState[2] {}, highState[2] {};
    float dcInput[2] {}, dcOutput[2] {};
};
} // namespace kv

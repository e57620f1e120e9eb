#include "engine/Effects.h"

namespace kv
{
void Effects::prepare (double sampleRate)
{
    chorus.prepare (sampleRate);
    echo.prepare (sampleRate);
    cave.prepare (sampleRate);
    diffuse.prepare (sampleRate);
    phaser.prepare (sampleRate);
    output.prepare (sampleRate);
}

void Effects::reset() noexcept
{
    chorus.reset();
    echo.reset();
    cave.reset();
    diffuse.reset();
    phaser.reset();
    output.reset();
}

void Effects::setParams (const Params& p, double tempo) noexcept
{
    chorus.setParams (p);
    echo.setParams (p, tempo);
    cave.setParams (p);
    diffuse.setParams (p);
    phaser.setParams (p);
    output.setParams (p);
    roomMode = p.roomMode;
}

// Built for AVX2 and for the baseline, chosen when the library loads: the same arithmetic
// (no fused multiply-adds in either), with single-instruction selects and rounding on AVX2.
KV_LANE_CLONES void Effects::process (float& left, float& right, const ModFrame& frame, float gainSmooth, float& widthSmooth,
                                      float widthCoeff) noexcept
{
    run (left, right, frame, gainSmooth, widthSmooth, widthCoeff);
}

// Built for AVX2 and for the baseline, as `process` is; a call per run, not per sample.
KV_LANE_CLONES void Effects::run (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n, const ModFrame& frame,
                                  const float* gainSmooth, float& widthSmooth, float widthCoeff) noexcept
{
    if (! (chorus.ready() && echo.ready())) // before the first `prepare` only: out of line
    {
        for (int j = 0; j < n; ++j)
        {
            float left = inLeft[j], right = inRight[j];
            process (left, right, frame, gainSmooth[j], widthSmooth, widthCoeff);
            outLeft[j] = 0.0f + left;
            outRight[j] = 0.0f + right;
        }
        return;
    }

    // The running pairs, as the one-sample form forms them.
    StereoLanes x[maxRun];
    for (int j = 0; j < n; ++j)
    {
        const StereoLanes pair { inLeft[j], inRight[j], inLeft[j], inRight[j] };
        x[j] = magnitude (pair) <= std::numeric_limits<float>::max() ? pair : StereoLanes {};
    }
    chorus.process (x, n, frame.chorusEff);
    echo.process (x, n, frame.delayEff);

    if (roomMode != 0)
    {
        // The diffuse network reads and stores sample by sample, as the one-sample form.
        for (int j = 0; j < n; ++j)
        {
            const StereoLanes saturated = diffuseRoomSample (x[j], frame, gainSmooth[j]);
            output.finishIntoZeros (&saturated, 1, outLeft + j, outRight + j, widthSmooth, widthCoeff);
        }
        return;
    }

    // Cave feed in lanes 0 and 1 and then the output drive in lanes 2 and 3, per sample.
    StereoLanes returns[maxRun], saturated[maxRun];
    cave.readReturns (returns, n);
    for (int j = 0; j < n; ++j)
    {
        saturated[j] = cave.feedback (x[j], returns[j]);
        x[j] += returns[j] * frame.spaceEff;
    }
    phaser.process (x, n);
    output.drive (x, n, gainSmooth);
    int j = 0;
    for (; j + 1 < n; j += 2)
    {
        using Eight = lanes::Lanes<8>::Floats;
        const StereoLanes first = __builtin_shufflevector (saturated[j], x[j], 0, 1, 4, 5);
        const StereoLanes second = __builtin_shufflevector (saturated[j + 1], x[j + 1], 0, 1, 4, 5);
        const Eight both = tanhLanes<Eight> (__builtin_shufflevector (first, second, 0, 1, 2, 3, 4, 5, 6, 7));
        saturated[j] = __builtin_shufflevector (both, both, 0, 1, 2, 3);
        saturated[j + 1] = __builtin_shufflevector (both, both, 4, 5, 6, 7);
    }
    if (j < n)
        saturated[j] = tanhLanes (__builtin_shufflevector (saturated[j], x[j], 0, 1, 4, 5));
    cave.store (saturated, n);
    output.finishIntoZeros (saturated, n, outLeft, outRight, widthSmooth, widthCoeff);
}
} // namespace kv

#include "engine/Effects.h"

#include <limits>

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
    // A sample that is not a number would live on in every line; let it go as silence.
    // (Both sides at once: finite is a magnitude no greater than the largest float.)
    StereoLanes in { left, right, left, right };
    in = magnitude (in) <= std::numeric_limits<float>::max() ? in : StereoLanes {};
    left = in[0];
    right = in[1];

    if (chorus.ready())
        chorus.process (left, right, frame.chorusEff);

    if (! echo.ready())
    {
        phaser.process (left, right);
        output.process (left, right, gainSmooth, widthSmooth, widthCoeff);
        return;
    }

    echo.process (left, right, frame.delayEff);

    // The room's line saturators and the output saturation take their inputs from this
    // sample's returns and the signal so far, and nothing here reads what they give until
    // the next sample: all of them go through one tanh, lane for lane the same values.
    const StereoLanes caveReturns = cave.readReturns();
    const StereoLanes caveFeed = cave.feedback (left, right, caveReturns);
    if (roomMode == 0)
    {
        left += caveReturns[0] * frame.spaceEff;
        right += caveReturns[1] * frame.spaceEff;
        phaser.process (left, right);
        const StereoLanes drive = output.drive (left, right, gainSmooth);
        const StereoLanes saturated = tanhLanes (__builtin_shufflevector (caveFeed, drive, 0, 1, 4, 5));
        cave.store (saturated);
        output.finish (__builtin_shufflevector (saturated, saturated, 2, 3, 2, 3), left, right, widthSmooth, widthCoeff);
    }
    else
    {
        const DiffuseNetwork::Lines lines = diffuse.readLines();
        const DiffuseNetwork::Lines diffuseFeed = diffuse.feedback (left, right, lines);
        DiffuseNetwork::mixReturn (left, right, lines, frame.spaceEff);
        phaser.process (left, right);
        const StereoLanes drive = output.drive (left, right, gainSmooth);
        using Eight = lanes::Lanes<8>::Floats;
        const StereoLanes pairs = __builtin_shufflevector (caveFeed, drive, 0, 1, 4, 5);
        const Eight saturated = tanhLanes<Eight> (__builtin_shufflevector (pairs, diffuseFeed, 0, 1, 2, 3, 4, 5, 6, 7));
        cave.store (__builtin_shufflevector (saturated, saturated, 0, 1, 2, 3));
        diffuse.store (__builtin_shufflevector (saturated, saturated, 4, 5, 6, 7));
        output.finish (__builtin_shufflevector (saturated, saturated, 2, 3, 2, 3), left, right, widthSmooth, widthCoeff);
    }
}
} // namespace kv

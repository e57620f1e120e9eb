#include "engine/Effects.h"

#include <cmath>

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

// Built for AVX2 and for the baseline, chosen when the library loads: the same arithmetic
// (no fused multiply-adds in either), with single-instruction selects and rounding on AVX2.
KV_LANE_CLONES void Effects::process (float& left, float& right, const Params& p, const ModFrame& frame, double tempo, float gainSmooth,
                                      float& widthSmooth, float widthCoeff) noexcept
{
    // A sample that is not a number would live on in every line; let it go as silence.
    if (! std::isfinite (left))
        left = 0.0f;
    if (! std::isfinite (right))
        right = 0.0f;

    if (chorus.ready())
        chorus.process (left, right, p, frame.chorusEff);

    if (echo.ready())
    {
        echo.process (left, right, p, tempo, frame.delayEff);

        cave.process (left, right, p);
        if (p.roomMode == 0)
        {
            left += cave.outA * frame.spaceEff;
            right += cave.outB * frame.spaceEff;
        }
        else
        {
            diffuse.process (left, right, p, frame.spaceEff);
        }
    }

    phaser.process (left, right, p);
    output.process (left, right, p, gainSmooth, widthSmooth, widthCoeff);
}
} // namespace kv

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
} // namespace kv

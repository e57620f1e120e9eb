#pragma once

namespace kvref
{
// Values formed once per sample by the modulation stage and read by voices and effects.
struct ModFrame
{
    enum Target
    {
        filter = 0,
        pitch,
        morph,
        amplitude,
        pan,
        fm,
        numTargets
    };

    float sums[numTargets] {};
    float chorusEff = 0.0f;
    float delayEff = 0.0f;
    float spaceEff = 0.0f;
    float driveEff = 0.0f;
};
} // namespace kvref

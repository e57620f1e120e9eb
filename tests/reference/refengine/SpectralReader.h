#pragma once
// Reads the spectral bank: linear interpolation between two samples of one band level,
// then between two neighbouring frames. The guard sample at 1024 means no wrap test.

#include "refengine/SpectralTable.h"

namespace kvref
{
struct SpectralReadPoint
{
    int level = 0;        // band level from the phase step
    int frame0 = 0;       // lower frame, 0..5
    int frame1 = 1;       // upper frame, min(frame0, 4) + 1
    float frameFrac = 0.0f;
    int index = 0;        // sample 0..1023
    float sampleFrac = 0.0f;
};

inline float readSpectralFamily (const float* family, const SpectralReadPoint& at) noexcept
{
    auto frameValue = [&] (int frame) {
        const float* table = family + (frame * SpectralTable::levels + at.level) * SpectralTable::stride;
        const float a = table[at.index];
        return a + (table[at.index + 1] - a) * at.sampleFrac;
    };
    const float v0 = frameValue (at.frame0);
    return v0 + (frameValue (at.frame1) - v0) * at.frameFrac;
}
} // namespace kvref

#include "Engine.h"

namespace kv
{
// LFOs and routes are not built yet: the sums stay zero and smoothing follows the
// parameters through the one-pole coefficients.
void Engine::advanceModulation (ModFrame& frame) noexcept
{
    frame = ModFrame {};
    frame.driveEff = params.drive;
    cutoffSmooth += (params.cutoff - cutoffSmooth) * smoothSlow;
    gainSmooth += (params.gain - gainSmooth) * smoothSlow;
    widthSmooth += (params.stereoWidth - widthSmooth) * smoothSlow;
    morphSmooth += (params.morph - morphSmooth) * smoothFast;
    positionSmooth += (params.wavePosition - positionSmooth) * smoothFast;
    bankSmooth += ((params.waveBank != 0 ? 1.0f : 0.0f) - bankSmooth) * smoothFast;
}
void Engine::lockLfoPhases (double, bool, bool) noexcept {}
} // namespace kv

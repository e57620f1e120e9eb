#pragma once
// From two LFO values and the parameters to the per-sample modulation sums (legacy
// single-target routes plus the twelve parallel routes) and the macro-adjusted
// chorus, echo, room and drive amounts.

#include "refengine/ModFrame.h"
#include "refengine/ReferenceParams.h"

namespace kvref
{
// Parallel route depths per target, in the order of ModFrame::Target.
inline constexpr float Params::*lfo1Routes[ModFrame::numTargets] = {
    &Params::lfo1Filter, &Params::lfo1Pitch, &Params::lfo1Morph, &Params::lfo1Amp, &Params::lfo1Pan, &Params::lfo1FM
};
inline constexpr float Params::*lfo2Routes[ModFrame::numTargets] = {
    &Params::lfo2Filter, &Params::lfo2Pitch, &Params::lfo2Morph, &Params::lfo2Amp, &Params::lfo2Pan, &Params::lfo2FM
};

// Legacy route depths with the MOTION macro folded in, 0..1.
float lfo1LegacyAmount (const Params& p) noexcept;
float lfo2LegacyAmount (const Params& p) noexcept;

// True when the LFO reaches any target, so its output has to be formed.
bool lfo1Routed (const Params& p) noexcept;
bool lfo2Routed (const Params& p) noexcept;

// Fills `frame` from zero.
void formModulation (const Params& p, float lfo1, float lfo2, ModFrame& frame) noexcept;
} // namespace kvref

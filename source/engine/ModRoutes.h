#pragma once
// From two LFO values and the parameters to the per-sample modulation sums (legacy
// single-target routes plus the twelve parallel routes) and the macro-adjusted
// chorus, echo, room and drive amounts. Inline: the engine forms a frame every sample,
// and inlined the route table turns into fixed offsets and the shared amounts are formed once.

#include "engine/ModFrame.h"
#include "shell/Params.h"

#include <algorithm>

namespace kv
{
// Parallel route depths per target, in the order of ModFrame::Target.
inline constexpr float Params::*lfo1Routes[ModFrame::numTargets] = { &Params::lfo1Filter, &Params::lfo1Pitch, &Params::lfo1Morph,
                                                                     &Params::lfo1Amp,    &Params::lfo1Pan,   &Params::lfo1FM };
inline constexpr float Params::*lfo2Routes[ModFrame::numTargets] = { &Params::lfo2Filter, &Params::lfo2Pitch, &Params::lfo2Morph,
                                                                     &Params::lfo2Amp,    &Params::lfo2Pan,   &Params::lfo2FM };

// Legacy route depths with the MOTION macro folded in, 0..1.
inline float lfo1LegacyAmount (const Params& p) noexcept
{
    return std::clamp (p.lfoDepth + 0.5f * p.macroMotion, 0.0f, 1.0f);
}

inline float lfo2LegacyAmount (const Params& p) noexcept
{
    return std::clamp (p.lfo2Depth + 0.3f * p.macroMotion, 0.0f, 1.0f);
}

inline bool anyParallelRoute (const Params& p, float Params::*const (&routes)[ModFrame::numTargets]) noexcept
{
    for (auto route : routes)
        if (p.*route != 0.0f)
            return true;
    return false;
}

// True when the LFO reaches any target, so its output has to be formed.
inline bool lfo1Routed (const Params& p) noexcept
{
    return lfo1LegacyAmount (p) != 0.0f || anyParallelRoute (p, lfo1Routes);
}

inline bool lfo2Routed (const Params& p) noexcept
{
    return lfo2LegacyAmount (p) != 0.0f || anyParallelRoute (p, lfo2Routes);
}

// Fills `frame` from zero.
inline void formModulation (const Params& p, float lfo1, float lfo2, ModFrame& frame) noexcept
{
    auto legacyTarget = [] (int target) { return std::clamp (target, 0, (int) ModFrame::numTargets - 1); };
    frame = ModFrame {};
    frame.sums[legacyTarget (p.lfoTarget)] += lfo1LegacyAmount (p) * lfo1;
    frame.sums[legacyTarget (p.lfo2Target)] += lfo2LegacyAmount (p) * lfo2;
    for (int d = 0; d < ModFrame::numTargets; ++d)
        frame.sums[d] += lfo1 * (p.*lfo1Routes[d]) + lfo2 * (p.*lfo2Routes[d]);

    frame.chorusEff = std::clamp (p.chorus + 0.3f * p.macroSpace, 0.0f, 0.7f);
    frame.delayEff = std::clamp (p.delay + 0.3f * p.macroSpace, 0.0f, 0.65f);
    frame.spaceEff = std::clamp (p.space + 0.3f * p.macroSpace, 0.0f, 0.65f);
    frame.driveEff = std::clamp (p.drive + 0.5f * p.macroBite, 0.0f, 1.0f);
}
} // namespace kv

#pragma once
// From two LFO values and the parameters to the per-sample modulation sums (legacy
// single-target routes plus the twelve parallel routes) and the macro-adjusted
// chorus, echo, room and drive amounts. Inline: inlined, the route table turns into
// fixed offsets.

#include "engine/Lanes.h"
#include "engine/ModFrame.h"
#include "shell/Params.h"

#include <algorithm>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi" // inlined: no vector crosses a call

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

// The parameter-only half of a frame: legacy targets and depths, the parallel route
// depths and the macro-adjusted effect amounts. The engine forms it again only when
// one of the values it reads moves, and applies it to the two LFO values each sample.
struct ModRouting
{
    // One lane per target, in the order of ModFrame::Target (the last two unused), so the
    // sums form side by side.
    using Targets = lanes::Lanes<8>::Floats;

    // Each legacy depth at its target and 0 elsewhere, and the parallel route depths.
    Targets legacy1 {}, legacy2 {}, depth1 {}, depth2 {};
    bool lfo1On = false; // the LFO reaches a target, so its output has to be formed
    bool lfo2On = false;
    float chorusEff = 0.0f;
    float delayEff = 0.0f;
    float spaceEff = 0.0f;
    float driveEff = 0.0f;
};

inline ModRouting formRouting (const Params& p) noexcept
{
    auto legacyTarget = [] (int target) { return std::clamp (target, 0, (int) ModFrame::numTargets - 1); };
    ModRouting r;
    r.legacy1[legacyTarget (p.lfoTarget)] = lfo1LegacyAmount (p);
    r.legacy2[legacyTarget (p.lfo2Target)] = lfo2LegacyAmount (p);
    for (int d = 0; d < ModFrame::numTargets; ++d)
    {
        r.depth1[d] = p.*lfo1Routes[d];
        r.depth2[d] = p.*lfo2Routes[d];
    }
    r.lfo1On = lfo1Routed (p);
    r.lfo2On = lfo2Routed (p);
    r.chorusEff = std::clamp (p.chorus + 0.3f * p.macroSpace, 0.0f, 0.7f);
    r.delayEff = std::clamp (p.delay + 0.3f * p.macroSpace, 0.0f, 0.65f);
    r.spaceEff = std::clamp (p.space + 0.3f * p.macroSpace, 0.0f, 0.65f);
    r.driveEff = std::clamp (p.drive + 0.5f * p.macroBite, 0.0f, 1.0f);
    return r;
}

// The modulation sums for two LFO values, written into `frame.sums` (the effect amounts
// are left as they are). All six targets at once, each lane in the order of the one-target
// form: 0, plus the legacy routes (a target that is not a legacy one adds a zero product,
// which leaves any sum as it is: a sum begun from +0 is never -0), plus the parallel pair.
__attribute__ ((always_inline)) inline void applyLfoValues (const ModRouting& r, float lfo1, float lfo2, ModFrame& frame) noexcept
{
    ModRouting::Targets sums {};
    // An LFO that reaches no target has every depth at exactly 0: with neither on, the
    // sums stay the zeros they start as.
    if (r.lfo1On || r.lfo2On)
    {
        sums = sums + r.legacy1 * lfo1;
        sums = sums + r.legacy2 * lfo2;
        sums = sums + (lfo1 * r.depth1 + lfo2 * r.depth2);
    }
    static_assert (sizeof (frame.sums) <= sizeof (sums));
    std::memcpy (frame.sums, &sums, sizeof (frame.sums));
}

// Fills `frame` from zero.
inline void applyRouting (const ModRouting& r, float lfo1, float lfo2, ModFrame& frame) noexcept
{
    frame = ModFrame {};
    applyLfoValues (r, lfo1, lfo2, frame);
    frame.chorusEff = r.chorusEff;
    frame.delayEff = r.delayEff;
    frame.spaceEff = r.spaceEff;
    frame.driveEff = r.driveEff;
}

inline void formModulation (const Params& p, float lfo1, float lfo2, ModFrame& frame) noexcept
{
    applyRouting (formRouting (p), lfo1, lfo2, frame);
}
} // namespace kv

#pragma GCC diagnostic pop

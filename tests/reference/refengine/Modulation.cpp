#include "refengine/Engine.h"
#include "refengine/Lfo.h"
#include "refengine/ModRoutes.h"

#include <algorithm>
#include <cmath>

namespace kvref
{
namespace
{
int legacyTarget (int target) noexcept
{
    return std::clamp (target, 0, (int) ModFrame::numTargets - 1);
}

bool anyRoute (const Params& p, float Params::*const (&routes)[ModFrame::numTargets]) noexcept
{
    for (auto route : routes)
        if (p.*route != 0.0f)
            return true;
    return false;
}

// The "LFO rate" knob 0..4 picks the division when synced, truncated: 2.7 gives 2.
int syncIndex (float knob) noexcept
{
    return knob >= 4.0f ? 4 : knob > 0.0f ? (int) knob : 0;
}

double frac (double x) noexcept
{
    const double f = x - std::floor (x);
    return f < 1.0 ? f : 0.0; // a tiny negative x rounds up to 1
}
} // namespace

float lfo1LegacyAmount (const Params& p) noexcept
{
    return std::clamp (p.lfoDepth + 0.5f * p.macroMotion, 0.0f, 1.0f);
}

float lfo2LegacyAmount (const Params& p) noexcept
{
    return std::clamp (p.lfo2Depth + 0.3f * p.macroMotion, 0.0f, 1.0f);
}

bool lfo1Routed (const Params& p) noexcept
{
    return lfo1LegacyAmount (p) != 0.0f || anyRoute (p, lfo1Routes);
}

bool lfo2Routed (const Params& p) noexcept
{
    return lfo2LegacyAmount (p) != 0.0f || anyRoute (p, lfo2Routes);
}

void formModulation (const Params& p, float lfo1, float lfo2, ModFrame& frame) noexcept
{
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

void Engine::advanceModulation (ModFrame& frame) noexcept
{
    const double rate1 = params.lfoSync != 0
                             ? lfoDivision (syncIndex (params.lfoRate)) * tempo / 60.0
                             : (params.lfoRate > 0.05f ? (double) params.lfoRate : 0.05);
    // LFO 2's free rate has no floor of its own; a rate below zero would run it backwards.
    const double rate2 = params.lfo2Sync != 0
                             ? lfoDivision (params.lfo2SyncRate) * tempo / 60.0
                             : (params.lfo2Rate > 0.0f ? (double) params.lfo2Rate : 0.0);
    advanceLfo (lfo1Phase, lfo1Hold, randomState, rate1, sampleRate);
    advanceLfo (lfo2Phase, lfo2Hold, randomState2, rate2, sampleRate);

    // An LFO that reaches no target contributes 0 whatever its value; skip its sine.
    const float lfo1 = lfo1Routed (params) ? lfoValue (params.lfoShape, lfo1Phase, lfo1Hold) : 0.0f;
    const float lfo2 = lfo2Routed (params) ? lfoValue (params.lfo2Shape, lfo2Phase, lfo2Hold) : 0.0f;
    formModulation (params, lfo1, lfo2, frame);

    cutoffSmooth += (params.cutoff - cutoffSmooth) * smoothSlow;
    gainSmooth += (params.gain - gainSmooth) * smoothFast;
    morphSmooth += (params.morph - morphSmooth) * smoothFast;
    positionSmooth += (params.wavePosition - positionSmooth) * smoothFast;
    const float bankTarget = params.waveBank != 0 ? 1.0f : 0.0f;
    // In float the step toward 1 rounds away about 1.4e-5 short of it, before the
    // 1e-5 snap; a step that no longer moves the value finishes the crossfade too.
    const float bankNext = bankSmooth + (bankTarget - bankSmooth) * smoothFast;
    bankSmooth = (std::abs (bankTarget - bankNext) < 1.0e-5f || bankNext == bankSmooth) ? bankTarget : bankNext;
    // widthSmooth moves at the width stage of the effects chain.
}

void Engine::lockLfoPhases (double ppq, bool playing, bool ppqValid) noexcept
{
    if (! playing || ! ppqValid || ! std::isfinite (ppq) || std::abs (ppq) >= 1.0e9)
        return;
    if (params.lfoSync != 0)
        lfo1Phase = frac (ppq * lfoDivision (syncIndex (params.lfoRate)));
    if (params.lfo2Sync != 0)
        lfo2Phase = frac (ppq * lfoDivision (params.lfo2SyncRate));
}
} // namespace kvref

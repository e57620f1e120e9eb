#include "engine/Engine.h"
#include "engine/Lfo.h"
#include "engine/ModRoutes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace kv
{
namespace
{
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

void Engine::formModulationRates() noexcept
{
    const double rate1 = params.lfoSync != 0 ? lfoDivision (syncIndex (params.lfoRate)) * tempo / 60.0
                                             : (params.lfoRate > 0.05f ? (double) params.lfoRate : 0.05);
    // LFO 2's free rate has no floor of its own; a rate below zero would run it backwards.
    const double rate2 =
        params.lfo2Sync != 0 ? lfoDivision (params.lfo2SyncRate) * tempo / 60.0 : (params.lfo2Rate > 0.0f ? (double) params.lfo2Rate : 0.0);
    lfo1Step = rate1 / sampleRate;
    lfo2Step = rate2 / sampleRate;
    routing = formRouting (params);
    applyRouting (routing, 0.0f, 0.0f, currentFrame);
}

void Engine::formFromParams() noexcept
{
    formModulationRates();
    beatsPerSample = tempo / (60.0 * sampleRate);
    formVoiceFrameSettings (voiceFrame, params, sampleRate);
    effects.setParams (params, tempo);
}

// The smoothed values. Once a step leaves every one of them as it was (bit for bit),
// each sits where its steps end, and later steps would leave them too until a target
// or the rate moves: the steps stop until the parameters are next checked (at
// `paramsChanged` and every 16 samples), where a step is taken to see.
void Engine::advanceSmoothing() noexcept
{
    const float before[] = { cutoffSmooth, gainSmooth, morphSmooth, positionSmooth, bankSmooth };
    cutoffSmooth += (params.cutoff - cutoffSmooth) * smoothSlow;
    gainSmooth += (params.gain - gainSmooth) * smoothFast;
    morphSmooth += (params.morph - morphSmooth) * smoothFast;
    positionSmooth += (params.wavePosition - positionSmooth) * smoothFast;
    const float bankTarget = params.waveBank != 0 ? 1.0f : 0.0f;
    // In float the step toward 1 rounds away about 1.4e-5 short of it, before the
    // 1e-5 snap; a step that no longer moves the value finishes the crossfade too.
    const float bankNext = bankSmooth + (bankTarget - bankSmooth) * smoothFast;
    bankSmooth = (std::abs (bankTarget - bankNext) < 1.0e-5f || bankNext == bankSmooth) ? bankTarget : bankNext;
    const float after[] = { cutoffSmooth, gainSmooth, morphSmooth, positionSmooth, bankSmooth };
    smoothingSettled = std::memcmp (before, after, sizeof (before)) == 0;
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
} // namespace kv

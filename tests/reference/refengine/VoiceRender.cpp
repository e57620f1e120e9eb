/*
 * Engine-side per-sample voice work. It refreshes the per-sample coefficients from the parameters
 * and runs the wavetable family crossfade. It renders one voice by bundling engine-wide state into
 * a VoiceContext for renderVoiceSample.
 */
#include "refengine/Engine.h"
#include "refengine/SpectralTable.h"
#include "refengine/VoiceSample.h"

#include <algorithm>
#include <cmath>

namespace kvref
{
void Engine::updateEngineCoefficients() noexcept
{
    // Each coefficient is a per-sample one-pole decay, exp(-1 / (fs * t)), with times floored at
    // 10 ms. A glide of 0 gives a coefficient of 1, so the pitch jumps straight to the note.
    decayCoeff = (float) std::exp (-1.0 / (sampleRate * std::max ((double) params.decay, 0.01)));
    pitchDecayCoeff = (float) std::exp (-1.0 / (sampleRate * std::max ((double) params.pitchDecay, 0.01)));
    glideCoeff = params.glide > 0.0f ? (float) (1.0 - std::exp (-1.0 / (sampleRate * (double) params.glide))) : 1.0f;
}

// Wavetable family changes crossfade over 12 ms from the family that was playing.
void Engine::advanceFamilyFade() noexcept
{
    const int wanted = std::clamp (params.waveSet, 0, SpectralTable::families - 1);
    if (wanted != family)
    {
        previousFamily = family;
        family = wanted;
        familyFade = 0.0f;
    }
    // The fade rises by 1 / (0.012 * fs) per call: at 48 kHz that is 1/576, so it reaches 1 after
    // 576 calls. A new family change restarts it from 0.
    familyFade = std::min (1.0f, familyFade + (float) (1.0 / (0.012 * sampleRate)));
}

static_assert (voiceControlInterval == Engine::controlInterval);

void Engine::renderVoice (Voice& v, const ModFrame& frame, float& sumL, float& sumR) noexcept
{
    const VoiceContext ctx { params,     frame,          sampleRate,     pitchBend,  cutoffSmooth,
                             morphSmooth, positionSmooth, bankSmooth,     family,     previousFamily,
                             familyFade, decayCoeff,     pitchDecayCoeff, glideCoeff };
    renderVoiceSample (v, ctx, randomState, sumL, sumR);
    if (v.ampEnv.stage == Envelope::idle)
        idleVoice (v); // back to the idle defaults once the release has run out
}
} // namespace kvref

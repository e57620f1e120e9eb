#include "engine/Engine.h"
#include "engine/SpectralTable.h"
#include "engine/VoiceSample.h"

#include <algorithm>
#include <cmath>

namespace kv
{
void Engine::updateEngineCoefficients() noexcept
{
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
    familyFade = std::min (1.0f, familyFade + (float) (1.0 / (0.012 * sampleRate)));
}

static_assert (voiceControlInterval == Engine::controlInterval);

VoiceFrame Engine::formVoiceFrame (const ModFrame& frame) const noexcept
{
    return kv::formVoiceFrame (params, frame,
                               { sampleRate, pitchBend, cutoffSmooth, morphSmooth, positionSmooth, bankSmooth, family, previousFamily,
                                 familyFade, decayCoeff, pitchDecayCoeff, glideCoeff });
}

void Engine::renderVoice (Voice& v, const VoiceFrame& frame, float& sumL, float& sumR) noexcept
{
    renderVoiceSample (v, frame, randomState, sumL, sumR);
    if (v.ampEnv.stage == Envelope::idle)
        idleVoice (v); // back to the idle defaults once the release has run out
}
} // namespace kv

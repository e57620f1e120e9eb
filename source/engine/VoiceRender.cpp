#include "engine/Engine.h"
#include "engine/OscillatorLanes.h"
#include "engine/Oscillators.h"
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

// Each sample: the scalar stage of every sounding voice in voice order, with its draw from
// the shared noise generator (after LFO 1's sample-and-hold draw, which the modulation
// stage made), then all oscillators and filters side by side, then each voice into the sum in voice
// order. A voice whose release ran out this sample still completes it at gain 0 and
// returns to idle afterwards. Idle voices never enter the oscillator lanes, and with no
// voice sounding the shared values are not formed at all.
void Engine::renderVoices (const ModFrame& modFrame, float& sumL, float& sumR) noexcept
{
    Voice* sounding[numVoices];
    int count = 0;
#pragma GCC unroll 16 // a fixed sixteen: the check per voice is all that remains
    for (auto& v : voices)
        if (v.sounding())
            sounding[count++] = &v;
    if (count == 0)
        return;

    auto& frame = voiceFrame;
    kv::formVoiceFrame (frame, params, modFrame,
                        { sampleRate, pitchBend, cutoffSmooth, morphSmooth, positionSmooth, bankSmooth, family, previousFamily, familyFade,
                          decayCoeff, pitchDecayCoeff, glideCoeff });

    if (count == 1)
    {
        // One voice: the same stages without gathering lanes.
        Voice& v = *sounding[0];
        renderVoiceSample (v, frame, randomState, sumL, sumR);
        if (v.ampEnv.stage == Envelope::idle)
            idleVoice (v);
        return;
    }

    float gains[numVoices];
    float noise[numVoices];
    for (int i = 0; i < count; ++i)
    {
        gains[i] = beginVoiceSample (*sounding[i], frame);
        noise[i] = osc::whiteNoise (randomState);
    }

    OscillatorOutput oscillators[numVoices];
    renderOscillatorLanes (sounding, count, frame.osc, noise, oscillators);
    float main[numVoices], side[numVoices];
    for (int i = 0; i < count; ++i)
    {
        main[i] = oscillators[i].source;
        side[i] = oscillators[i].side;
    }
    filterVoiceLanes (sounding, count, main, side, frame.filterSettings, frame.damping);
    for (int i = 0; i < count; ++i)
    {
        Voice& v = *sounding[i];
        finishVoiceSample (v, frame, main[i], side[i], gains[i], sumL, sumR);
        if (v.ampEnv.stage == Envelope::idle)
            idleVoice (v);
    }
}
} // namespace kv

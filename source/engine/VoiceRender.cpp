#include "engine/Engine.h"
#include "engine/OscillatorLanes.h"
#include "engine/Oscillators.h"
#include "engine/SpectralTable.h"
#include "engine/VoiceControl.h"
#include "engine/VoiceNoise.h"
#include "engine/VoiceSample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv
{
void Engine::updateEngineCoefficients() noexcept
{
    // Three calls of libm's exp every control tick: form them only when the times or the
    // rate moved (compared bit for bit, as the exp would see them).
    const float times[] = { params.decay, params.pitchDecay, params.glide };
    if (coefficientsRate == sampleRate && std::memcmp (times, coefficientsTimes, sizeof (times)) == 0)
        return;
    std::memcpy (coefficientsTimes, times, sizeof (times));
    coefficientsRate = sampleRate;
    decayCoeff = (float) std::exp (-1.0 / (sampleRate * std::max ((double) params.decay, 0.01)));
    pitchDecayCoeff = (float) std::exp (-1.0 / (sampleRate * std::max ((double) params.pitchDecay, 0.01)));
    glideCoeff = params.glide > 0.0f ? (float) (1.0 - std::exp (-1.0 / (sampleRate * (double) params.glide))) : 1.0f;
    formVoiceFrameCoefficients (voiceFrame, decayCoeff, pitchDecayCoeff, glideCoeff);
}

// Wavetable family changes crossfade over 12 ms from the family that was playing. The
// render calls this only while a fade runs or the set differs from the family playing.
void Engine::advanceFamilyFade() noexcept
{
    const int wanted = std::clamp (params.waveSet, 0, SpectralTable::families - 1);
    if (wanted != family)
    {
        previousFamily = family;
        family = wanted;
        familyFade = 0.0f;
    }
    if (familyFade < 1.0f) // it rests at 1 until the family changes
        familyFade = std::min (1.0f, familyFade + (float) (1.0 / (0.012 * sampleRate)));
}

static_assert (voiceControlInterval == Engine::controlInterval);

namespace
{
// Inlined into the render, which calls it every sample.
// formControl() completes the frame's control-rate fields before the first update.
template <typename FormControl>
__attribute__ ((always_inline)) inline BeganVoices beginGroups (VoiceBank& bank, uint32_t active, const VoiceFrame& f, float* gain,
                                                                FormControl&& formControl) noexcept
{
    BeganVoices began;
    lanes::runVoiceGroupsInOneCall<BeginVoiceGroup> (active, bank.lanes(), f, gain, &began);
    const uint32_t due = began.due;
    if ((due & (due - 1)) == 0)
    {
        if (due != 0)
        {
            formControl();
            updateVoiceControl (bank, __builtin_ctz (due), f);
        }
    }
    else
    {
        formControl();
        lanes::runVoiceGroups<control::VoiceControlGroup> (due, bank, f);
    }
    return began;
}
} // namespace

BeganVoices beginVoiceLanes (VoiceBank& bank, uint32_t active, const VoiceFrame& f, float* gain) noexcept
{
    return beginGroups (bank, active, f, gain, [] {}); // the frame is whole
}

// Each sample: one draw from the shared noise generator per sounding voice in voice order
// (after LFO 1's sample-and-hold draw, which the modulation stage made), then the
// envelopes, oscillators and filters of all sounding voices side by side, then each voice
// into the sum in voice order. A voice whose release ran out this sample still completes
// it at gain 0 and returns to idle afterwards. Idle voices never enter the oscillator
// lanes, and with no voice sounding the shared values are not formed at all.
void Engine::renderVoices (const ModFrame& modFrame, float& sumL, float& sumR) noexcept
{
    const uint32_t sounding = voices.soundingMask();
    if (sounding == 0)
        return;

    auto& frame = voiceFrame;
    const VoiceFrameSources sources { sampleRate, pitchBend,      cutoffSmooth, morphSmooth, positionSmooth,  bankSmooth,
                                      family,     previousFamily, familyFade,   decayCoeff,  pitchDecayCoeff, glideCoeff };
    kv::formVoiceFrame (frame, params, modFrame, sources);
    const auto formControl = [&]() __attribute__ ((always_inline))
    {
        formVoiceFrameControl (frame, modFrame, sources);
    };

    if ((sounding & (sounding - 1)) == 0)
    {
        // One voice: the same stages without the group loop.
        const int i = __builtin_ctz (sounding);
        renderOneVoice (voices, i, frame, randomState, sumL, sumR, formControl);
        if (! voices.sounding (i))
            voices.idle (i);
        return;
    }

    float drawn[numVoices]; // read for every voice of a group
    const float* noise = drawVoiceNoise (randomState, sounding, voices.soundingCount(), frame.osc.noise, drawn);
    float gains[numVoices];
    const uint32_t ended = beginGroups (voices, sounding, frame, gains, formControl).ended;

    float main[numVoices], side[numVoices];
    renderOscillatorLanes (voices.lanes(), sounding, frame.osc, noise, main, side);
    float sum[2] { sumL, sumR }; // in voice order, as the kernel adds them
    filterAndFinishVoiceLanes (voices, sounding, frame, main, side, gains, sum);
    sumL = sum[0];
    sumR = sum[1];
    lanes::forEachBit (ended, [&] (int i) { voices.idle (i); });
}
} // namespace kv

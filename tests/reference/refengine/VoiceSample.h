#pragma once
// One sample of one sounding voice, from its envelopes to its place in the stereo sum:
// envelopes and glide, control-rate pitch and filter coefficients (every 16th sample of
// the voice), oscillators, filter, comb, drive and pan. The engine supplies the
// engine-wide values in a VoiceContext; audio thread, nothing allocates.

#include "refengine/ModFrame.h"
#include "refengine/ReferenceParams.h"
#include "refengine/Voice.h"

#include <cstdint>

namespace kvref
{
struct VoiceContext
{
    const Params& params;
    const ModFrame& frame;
    double sampleRate;
    const float* pitchBend; // per channel 1..16, semitones
    float cutoffSmooth;
    float morphSmooth;
    float positionSmooth;
    float bankSmooth;
    int family;
    int previousFamily;
    float familyFade;
    float decayCoeff;
    float pitchDecayCoeff;
    float glideCoeff;
};

inline constexpr int voiceControlInterval = 16;

// Adds the voice into sumL / sumR and draws once from `randomState`. When the amplitude
// envelope ends in this sample the voice still completes it at gain 0; the caller then
// returns the voice to idle.
void renderVoiceSample (Voice& v, const VoiceContext& ctx, uint32_t& randomState, float& sumL, float& sumR) noexcept;
} // namespace kvref

#include "engine/VoiceSample.h"

#include "engine/Drive.h"
#include "engine/SpectralTable.h"
#include "engine/VoicePan.h"

#include <algorithm>
#include <cmath>

namespace kv
{
void formVoiceFrame (VoiceFrame& f, const Params& p, const ModFrame& frame, const VoiceFrameSources& s) noexcept
{
    f.sampleRate = s.sampleRate;
    f.amp = envelopeSteps ({ p.attack, p.decay, p.sustain }, s.sampleRate);
    f.filterAdsr = p.filterEnvMode == 1;
    if (f.filterAdsr)
        f.filter = envelopeSteps ({ p.filterAttack, p.filterDecay, p.filterSustain }, s.sampleRate);
    f.amplitudeScale = std::clamp (1.0f + 0.8f * frame.sums[ModFrame::amplitude], 0.0f, 1.8f);
    f.decayCoeff = s.decayCoeff;
    f.pitchDecayCoeff = s.pitchDecayCoeff;
    f.glideCoeff = s.glideCoeff;

    const int copies = p.unison == 3 ? 3 : 1;
    f.pitch = { p.pitchEnv, frame.sums[ModFrame::pitch], 0.0f, p.osc2, copies, p.detune, s.sampleRate };
    f.pitchBend = s.pitchBend;
    f.cutoffSmooth = s.cutoffSmooth;
    f.toneOctaves = 2.5 * (double) p.macroTone;
    f.accentOctaves = 2.0 * (double) p.accent;
    f.envelopeOctaves = (double) p.filterEnv;
    f.modOctaves = 3.0 * (double) frame.sums[ModFrame::filter];
    f.damping = resonanceDamping (p.resonance);

    const float morphMod = frame.sums[ModFrame::morph] * 0.45f;
    auto& in = f.osc;
    in.morph = std::clamp (morphMod + s.morphSmooth, 0.0f, 1.0f);
    in.position = std::clamp (morphMod + s.positionSmooth, 0.0f, 1.0f);
    in.fmAmount = std::clamp (p.mix + 0.5f * frame.sums[ModFrame::fm] + 0.35f * p.macroBite, 0.0f, 1.0f);
    in.mix = p.mix;
    in.bank = s.bankSmooth;
    in.sub = p.sub;
    in.noise = p.noise;
    in.copies = copies;
    in.fm = p.osc2 == (int) Osc2Mode::fm;
    if (s.bankSmooth > 0.0f)
    {
        in.family = SpectralTable::data (s.family);
        in.previousFamily = SpectralTable::data (s.previousFamily);
    }
    in.familyFade = s.familyFade;
    in.sampleRate = s.sampleRate;

    f.filterSettings = { p.filterSelect, p.filterMode, 1.0f + 2.0f * frame.driveEff };
    f.comb = p.comb;
    f.driveGain = 1.0f + 5.0f * frame.driveEff;
    f.driveMode = p.driveMode;
    f.panSum = frame.sums[ModFrame::pan];
}

float beginVoiceSample (Voice& v, const VoiceFrame& f) noexcept
{
    // Envelopes, gain, zap and glide. A voice that ends here still runs this sample at
    // gain 0, so its draw from the shared noise generator keeps the order of draws.
    advanceEnvelope (v.ampEnv, f.amp);
    const float gain = v.ampEnv.level * v.velocity * f.amplitudeScale;

    if (f.filterAdsr)
    {
        advanceEnvelope (v.filterEnv, f.filter);
        v.filterEnvValue = v.filterEnv.stage == Envelope::idle ? 0.0f : v.filterEnv.level;
    }
    else
    {
        v.filterEnvValue = v.filterEnvValue * f.decayCoeff;
    }
    v.pitchZap = v.pitchZap * f.pitchDecayCoeff;
    v.pitch += ((float) v.note - v.pitch) * f.glideCoeff;

    // Control rate: pitch, phase steps, comb delay, then the filter coefficients.
    if (v.controlCounter % voiceControlInterval == 0)
    {
        auto pitch = f.pitch;
        pitch.bend = f.pitchBend[std::clamp (v.channel, 1, 16) - 1];
        updateVoicePitch (v, pitch);
        v.combDelay = combDelay (f.sampleRate, v.frequency);
        const double octaves =
            f.toneOctaves + (double) v.accentFlag * f.accentOctaves + (double) v.filterEnvValue * f.envelopeOctaves + f.modOctaves;
        const double fc = std::clamp ((double) f.cutoffSmooth * std::pow (2.0, octaves), 25.0, 0.4 * f.sampleRate);
        const auto c = svfCoefficients (fc, f.sampleRate, f.damping);
        v.filterG = c.g;
        v.filterH = c.h;
    }
    // Wraps at a multiple of 16 long before the int would overflow on a held drone.
    if (++v.controlCounter == (1 << 30))
        v.controlCounter = 0;

    return gain;
}

void finishVoiceSample (Voice& v, const VoiceFrame& f, float y, float side, float gain, float& sumL, float& sumR) noexcept
{
    if (f.comb > 0.0f)
        y = runComb (v, y, f.comb, v.combDelay);
    y = shapeDrive (y * f.driveGain, f.driveMode);

    // Pan into the stereo sum; the side signal widens the unison copies.
    panIntoSum (y, side, gain, f.panSum, sumL, sumR);
}

void renderVoiceSample (Voice& v, const VoiceFrame& f, uint32_t& randomState, float& sumL, float& sumR) noexcept
{
    const float gain = beginVoiceSample (v, f);
    const auto osc = renderOscillators (v, f.osc, randomState);
    Voice* const voice = &v;
    float y = osc.source, side = osc.side;
    filterVoiceLanes (&voice, 1, &y, &side, f.filterSettings, f.damping);
    finishVoiceSample (v, f, y, side, gain, sumL, sumR);
}
} // namespace kv

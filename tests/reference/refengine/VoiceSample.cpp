#include "refengine/VoiceSample.h"

#include "refengine/Drive.h"
#include "refengine/SpectralTable.h"
#include "refengine/VoiceEnvelopes.h"
#include "refengine/VoiceFilter.h"
#include "refengine/VoiceOscillators.h"
#include "refengine/VoicePan.h"

#include <algorithm>
#include <cmath>

namespace kvref
{
void renderVoiceSample (Voice& v, const VoiceContext& ctx, uint32_t& randomState, float& sumL, float& sumR) noexcept
{
    const auto& p = ctx.params;
    const auto& frame = ctx.frame;
    const double sampleRate = ctx.sampleRate;

    // Envelopes, gain, zap and glide. A voice that ends here still runs this sample at
    // gain 0, so its draw from the shared noise generator keeps the order of draws.
    advanceEnvelope (v.ampEnv, { p.attack, p.decay, p.sustain }, sampleRate);
    const float gain = v.ampEnv.level * v.velocity * std::clamp (1.0f + 0.8f * frame.sums[ModFrame::amplitude], 0.0f, 1.8f);

    if (p.filterEnvMode == 1)
    {
        advanceEnvelope (v.filterEnv, { p.filterAttack, p.filterDecay, p.filterSustain }, sampleRate);
        v.filterEnvValue = v.filterEnv.stage == Envelope::idle ? 0.0f : v.filterEnv.level;
    }
    else
    {
        v.filterEnvValue = v.filterEnvValue * ctx.decayCoeff;
    }
    v.pitchZap = v.pitchZap * ctx.pitchDecayCoeff;
    v.pitch += ((float) v.note - v.pitch) * ctx.glideCoeff;

    const int copies = p.unison == 3 ? 3 : 1;
    const float k = resonanceDamping (p.resonance);

    // Control rate: pitch, phase steps, then the filter coefficients.
    if (v.controlCounter % voiceControlInterval == 0)
    {
        updateVoicePitch (v, { p.pitchEnv, frame.sums[ModFrame::pitch], ctx.pitchBend[std::clamp (v.channel, 1, 16) - 1],
                               p.osc2, copies, p.detune, sampleRate });
        const double octaves = 2.5 * (double) p.macroTone + 2.0 * (double) v.accentFlag * (double) p.accent
                             + (double) v.filterEnvValue * (double) p.filterEnv + 3.0 * (double) frame.sums[ModFrame::filter];
        const double fc = std::clamp ((double) ctx.cutoffSmooth * std::pow (2.0, octaves), 25.0, 0.4 * sampleRate);
        const auto c = svfCoefficients (fc, sampleRate, k);
        v.filterG = c.g;
        v.filterH = c.h;
    }
    // Wraps at a multiple of 16 long before the int would overflow on a held drone.
    if (++v.controlCounter == (1 << 30))
        v.controlCounter = 0;

    // Oscillators, sub and noise.
    const float morphMod = frame.sums[ModFrame::morph] * 0.45f;
    OscillatorInputs in;
    in.morph = std::clamp (morphMod + ctx.morphSmooth, 0.0f, 1.0f);
    in.position = std::clamp (morphMod + ctx.positionSmooth, 0.0f, 1.0f);
    in.fmAmount = std::clamp (p.mix + 0.5f * frame.sums[ModFrame::fm] + 0.35f * p.macroBite, 0.0f, 1.0f);
    in.mix = p.mix;
    in.bank = ctx.bankSmooth;
    in.sub = p.sub;
    in.noise = p.noise;
    in.copies = copies;
    in.fm = p.osc2 == (int) Osc2Mode::fm;
    if (ctx.bankSmooth > 0.0f)
    {
        in.family = SpectralTable::data (ctx.family);
        in.previousFamily = SpectralTable::data (ctx.previousFamily);
    }
    in.familyFade = ctx.familyFade;
    in.sampleRate = sampleRate;
    const auto osc = renderOscillators (v, in, randomState);

    // Filter, comb, drive.
    const float driveEff = frame.driveEff;
    float y = osc.source;
    float side = osc.side;
    filterVoice (v, y, side, { v.filterG, v.filterH, k }, { p.filterSelect, p.filterMode, 1.0f + 2.0f * driveEff });
    if (p.comb > 0.0f)
        y = runComb (v, y, p.comb, combDelay (sampleRate, v.frequency));
    y = shapeDrive (y * (1.0f + 5.0f * driveEff), p.driveMode);

    // Pan into the stereo sum; the side signal widens the unison copies.
    panIntoSum (y, side, gain, frame.sums[ModFrame::pan], sumL, sumR);
}
} // namespace kvref

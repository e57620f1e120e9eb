#include "engine/VoiceSample.h"

#include "engine/Drive.h"
#include "engine/OscillatorLanes.h"
#include "engine/Oscillators.h"
#include "engine/SpectralTable.h"
#include "engine/VoicePan.h"

#include <algorithm>
#include <cmath>

namespace kv
{
float beginVoiceSample (VoiceBank& bank, int i, const VoiceFrame& f) noexcept
{
    Voice& v = bank.record (i);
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
        updateVoicePitch (bank, i, pitch);
        v.combDelay = combDelay (f.sampleRate, v.frequency);
        const double octaves =
            f.toneOctaves + (double) v.accentFlag * f.accentOctaves + (double) v.filterEnvValue * f.envelopeOctaves + f.modOctaves;
        const double fc = std::clamp ((double) f.cutoffSmooth * std::pow (2.0, octaves), 25.0, 0.4 * f.sampleRate);
        const auto c = svfCoefficients (fc, f.sampleRate, f.damping);
        bank.lanes().filterG[i] = c.g;
        bank.lanes().filterH[i] = c.h;
    }
    // Wraps at a multiple of 16 long before the int would overflow on a held drone.
    if (++v.controlCounter == (1 << 30))
        v.controlCounter = 0;

    return gain;
}

void finishVoiceSample (VoiceBank& bank, int i, const VoiceFrame& f, float y, float side, float gain, float& sumL, float& sumR) noexcept
{
    Voice& v = bank.record (i);
    if (f.comb > 0.0f)
        y = runComb (bank.comb (i), v.combWrite, y, f.comb, v.combDelay);
    y = shapeDrive (y * f.driveGain, f.driveMode);

    // Pan into the stereo sum; the side signal widens the unison copies.
    panIntoSum (y, side, gain, f.panSum, sumL, sumR);
}

void renderVoiceSample (VoiceBank& bank, int i, const VoiceFrame& f, uint32_t& randomState, float& sumL, float& sumR) noexcept
{
    const float gain = beginVoiceSample (bank, i, f);
    float noise[VoiceBank::size] {}, source[VoiceBank::size], side[VoiceBank::size];
    noise[i] = osc::whiteNoise (randomState);
    renderOscillatorLanes (bank.lanes(), 1u << i, f.osc, noise, source, side);
    filterVoiceLanes (bank.lanes(), 1u << i, source, side, f.filterSettings, f.damping);
    finishVoiceSample (bank, i, f, source[i], side[i], gain, sumL, sumR);
}
} // namespace kv

#include "engine/Engine.h"

#include "engine/SpectralTable.h"

#include <algorithm>
#include <cmath>

namespace kv
{
Engine::Engine() = default;

void Engine::prepare (double newSampleRate)
{
    SpectralTable::data (0); // builds the wavetables here, never on the first note
    sampleRate = std::max (newSampleRate, 8000.0);
    smoothSlow = (float) (1.0 - std::exp (-1.0 / (0.015 * sampleRate)));
    smoothFast = (float) (1.0 - std::exp (-1.0 / (0.010 * sampleRate)));
    effects.prepare (sampleRate); // sizes the effect lines and leaves them silent
    resetState();
    paramsChanged();
}

void Engine::reset()
{
    effects.reset();
    resetState();
    paramsChanged();
}

void Engine::resetState() noexcept
{
    voices.reset();
    std::fill (&heldVelocity[0][0], &heldVelocity[0][0] + numChannels * numNotes, 0.0f);
    std::fill (&released[0][0], &released[0][0] + numChannels * numNotes, false);
    std::fill (std::begin (sustain), std::end (sustain), false);
    std::fill (std::begin (pitchBend), std::end (pitchBend), 0.0f);
    movementNote = -1;
    lastPpq = 0.0;
    lastStep = noStep;
    slideArmed = latchActive = false;
    lfo1Phase = lfo2Phase = 0.0;
    lfo1Hold = lfo2Hold = 0.0f;
    sampleCounter = 0;
    randomState = 0x87654321u;
    randomState2 = 0x456789abu;
    jumpSmoothedValues();
    movementMode = currentMovementMode();
}

void Engine::jumpSmoothedValues() noexcept
{
    cutoffSmooth = params.cutoff;
    gainSmooth = params.gain;
    widthSmooth = params.stereoWidth;
    morphSmooth = params.morph;
    positionSmooth = params.wavePosition;
    bankSmooth = params.waveBank != 0 ? 1.0f : 0.0f;
    family = previousFamily = std::clamp (params.waveSet, 0, 3);
    familyFade = 1.0f;
}

int Engine::currentMovementMode() const noexcept
{
    return params.sequenceMode != 0 ? params.sequenceMode + 2 : params.arp;
}

void Engine::releaseVoice (int voice) noexcept
{
    voices.release (voice, sampleRate, params.release, params.filterRelease);
}

void Engine::releaseMovementNote() noexcept
{
    if (movementNote >= 0)
        for (int i = 0; i < numVoices; ++i)
            if (voices.record (i).note == movementNote && voices.record (i).channel == movementChannel)
                releaseVoice (i);
    movementNote = -1;
    slideArmed = false;
}

int Engine::startVoice (int channel, int note, float velocity) noexcept
{
    return voices.start (channel, note, velocity);
}

void Engine::noteOn (int channel, int note, float velocity)
{
    if (channel < 1 || channel > numChannels || note < 0 || note >= numNotes)
        return;

    if (params.arpLatch != 0 && movementOn() && ! hasPhysicalHeld())
    {
        std::fill (&heldVelocity[0][0], &heldVelocity[0][0] + numChannels * numNotes, 0.0f);
        releaseMovementNote();
        lastStep = noStep;
    }

    heldVelocity[channel - 1][note] = std::clamp (velocity, 0.0f, 1.0f);
    released[channel - 1][note] = false;

    if (! movementOn())
        startVoice (channel, note, velocity);
    else if (movementNote < 0)
        lastStep = noStep;
}

void Engine::noteOff (int channel, int note)
{
    if (channel < 1 || channel > numChannels || note < 0 || note >= numNotes)
        return;

    const bool pedalUp = ! sustain[channel - 1];
    released[channel - 1][note] = true;
    if (pedalUp && ! (params.arpLatch != 0 && movementOn()))
        heldVelocity[channel - 1][note] = 0.0f;

    for (int i = 0; i < numVoices; ++i)
    {
        auto& v = voices.record (i);
        if (voices.sounding (i) && v.channel == channel && v.note == note)
        {
            v.gate = false;
            if (pedalUp && ! movementOn())
                releaseVoice (i);
        }
    }

    if (movementOn() && ! hasHeld())
        releaseMovementNote();
}

void Engine::sustainPedal (int channel, bool down)
{
    if (channel < 1 || channel > numChannels)
        return;
    sustain[channel - 1] = down;
    if (down)
        return;

    if (! (params.arpLatch != 0 && movementOn()))
        for (int n = 0; n < numNotes; ++n)
            if (released[channel - 1][n])
                heldVelocity[channel - 1][n] = 0.0f;

    for (int i = 0; i < numVoices; ++i)
        if (voices.sounding (i) && voices.record (i).channel == channel && ! voices.record (i).gate)
            releaseVoice (i);

    if (movementOn() && ! hasHeld())
        releaseMovementNote();
}

void Engine::panic (int channel, bool hard)
{
    for (int i = 0; i < numVoices; ++i)
    {
        if (channel != 0 && voices.record (i).channel != channel)
            continue;
        if (hard)
            voices.idle (i);
        else
            releaseVoice (i);
    }

    auto clearChannel = [this] (int index) {
        std::fill (std::begin (heldVelocity[index]), std::end (heldVelocity[index]), 0.0f);
        std::fill (std::begin (released[index]), std::end (released[index]), false);
        sustain[index] = false;
    };

    if (channel == 0)
    {
        for (int c = 0; c < numChannels; ++c)
            clearChannel (c);
        movementNote = -1;
    }
    else if (channel >= 1 && channel <= numChannels)
    {
        clearChannel (channel - 1);
        if (movementChannel == channel)
            movementNote = -1;
    }
    else if (channel == movementChannel)
    {
        movementNote = -1;
    }
}

void Engine::render (float& left, float& right)
{
    renderOne (left, right);
}

// The work of a sample ahead of the voices: parameter checks, movement, modulation, the
// family fade and the control-rate coefficients. Inlined into both forms of the render.
KV_LANE_INLINE void Engine::beginSample() noexcept
{
    // Also every control tick, so a caller that writes `params` without saying so is
    // heard within 16 samples rather than never.
    const bool controlTick = sampleCounter % controlInterval == 0;
    const bool recheck = paramsMoved || controlTick;
    if (recheck)
    {
        paramsMoved = false;
        if (modulationInputs.update (params, tempo, sampleRate))
            formFromParams();
    }
    if (movementIdle())
        lastPpq += beatsPerSample;
    else
        advanceMovement();

    advanceModulation (recheck);
    if (familyFadeDue())
        advanceFamilyFade();

    if (controlTick)
        updateEngineCoefficients();
}

// Inlined into the one-sample form, so the effects chain's state does not cross a call
// within the sample.
KV_LANE_INLINE void Engine::renderSample (float& left, float& right) noexcept
{
    beginSample();
    float sumL = 0.0f, sumR = 0.0f;
    renderVoices (currentFrame, sumL, sumR);

    effects.run (sumL, sumR, currentFrame, gainSmooth, widthSmooth, smoothFast);
    left += sumL;
    right += sumR;
    ++sampleCounter;
}

// Both forms built for AVX2 and for the baseline, as the effects chain they take in is.
KV_LANE_CLONES void Engine::renderOne (float& left, float& right) noexcept
{
    renderSample (left, right);
}

// Runs up to the next control tick: within one, only its first sample forms the effects'
// settings and amounts anew (a tick, or the first sample after `paramsChanged`), so the
// voices' sums of the run go through the chain together, stage by stage.
KV_LANE_CLONES void Engine::render (float* left, float* right, int numSamples) noexcept
{
    static_assert (controlInterval <= Effects::maxRun);
    float sumL[controlInterval], sumR[controlInterval], gains[controlInterval];
    auto voicesOf = [&](int j) __attribute__ ((always_inline))
    {
        gains[j] = gainSmooth;
        sumL[j] = sumR[j] = 0.0f;
        renderVoices (currentFrame, sumL[j], sumR[j]);
        ++sampleCounter;
    };
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (numSamples - done, controlInterval - (int) (sampleCounter % controlInterval));
        beginSample();
        voicesOf (0);
        // After the first sample, none is a tick or sees the parameters move. With no
        // movement, LFO routes, smoothing or family fade left to run, none of them starts
        // again before the next tick: only the clocks move.
        if (movementIdle() && ! (routing.lfo1On || routing.lfo2On) && smoothingSettled && ! familyFadeDue())
        {
            // The voices read none of the clocks; they share a generator only with LFO 1's
            // hold, drawn where its phase wraps. Its steps run one way (from below 1), so
            // where the run's last phase is below 1 no step wrapped, and the clocks move
            // ahead of the voices.
            double lfo1End = lfo1Phase;
            for (int j = 1; j < n; ++j)
                lfo1End += lfo1Step;
            if (lfo1End < 1.0)
            {
                lfo1Phase = lfo1End;
                for (int j = 1; j < n; ++j)
                {
                    lastPpq += beatsPerSample;
                    advanceLfo (lfo2Phase, lfo2Hold, randomState2, lfo2Step);
                }
                for (int j = 1; j < n; ++j)
                    voicesOf (j);
            }
            else
            {
                for (int j = 1; j < n; ++j)
                {
                    lastPpq += beatsPerSample;
                    advanceLfo (lfo1Phase, lfo1Hold, randomState, lfo1Step);
                    advanceLfo (lfo2Phase, lfo2Hold, randomState2, lfo2Step);
                    voicesOf (j);
                }
            }
        }
        else
        {
            for (int j = 1; j < n; ++j)
            {
                beginSample();
                voicesOf (j);
            }
        }
        effects.run (sumL, sumR, left + done, right + done, n, currentFrame, gains, widthSmooth, smoothFast);
        done += n;
    }
}
} // namespace kv

// The movement clock: held-note queries, the host transport and the per-sample step
// clock that drives the arpeggiator and the sequencer.

#include "engine/Engine.h"
#include "engine/StepClock.h"

#include <algorithm>
#include <cmath>

namespace kv
{
bool Engine::hasHeld() const noexcept
{
    const float* entry = &heldVelocity[0][0];
    return std::any_of (entry, entry + numChannels * numNotes, [] (float v) { return v > 0.0f; });
}

bool Engine::hasPhysicalHeld() const noexcept
{
    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < numNotes; ++n)
            if (heldVelocity[c][n] > 0.0f && ! released[c][n])
                return true;
    return false;
}

int Engine::heldCount() const noexcept
{
    const float* entry = &heldVelocity[0][0];
    return (int) std::count_if (entry, entry + numChannels * numNotes, [] (float v) { return v > 0.0f; });
}

bool Engine::heldEntry (int index, int& note, int& channel, float& velocity) const noexcept
{
    for (int n = 0; n < numNotes; ++n)
        for (int c = 0; c < numChannels; ++c)
            if (heldVelocity[c][n] > 0.0f && index-- == 0)
            {
                note = n;
                channel = c + 1;
                velocity = heldVelocity[c][n];
                return true;
            }
    return false;
}

void Engine::transport (double bpm, double ppq, bool playing, bool ppqValid)
{
    tempo = std::isfinite (bpm) ? std::clamp (bpm, 20.0, 400.0) : 145.0;
    paramsChanged(); // the synced rates follow the tempo
    lockLfoPhases (ppq, playing, ppqValid);

    // A stopped host or an unusable position leaves the clock running on its own.
    if (! playing || ! ppqValid || ! std::isfinite (ppq) || std::abs (ppq) >= 1.0e9)
        return;

    // Small drift only moves the clock; a jump (start, loop, locate) restarts the step.
    if (std::abs (lastPpq - ppq) > 0.1)
    {
        releaseMovementNote();
        lastStep = noStep;
    }
    lastPpq = ppq;
}

void Engine::advanceMovement() noexcept
{
    const int mode = currentMovementMode();

    // Latch switched off (or movement stopped): keys already let go leave the set.
    const bool latchNow = params.arpLatch != 0 && mode != 0;
    if (latchActive && ! latchNow)
    {
        for (int c = 0; c < numChannels; ++c)
            if (! sustain[c])
                for (int n = 0; n < numNotes; ++n)
                    if (released[c][n])
                        heldVelocity[c][n] = 0.0f;
        if (! hasHeld())
            releaseMovementNote();
    }
    latchActive = latchNow;

    if (mode != movementMode)
    {
        for (int i = 0; i < numVoices; ++i)
            if (voices.sounding (i))
                releaseVoice (i);
        releaseMovementNote();
        lastStep = noStep;
        movementMode = mode;
    }

    if (mode != 0)
    {
        const double position = stepPosition (lastPpq, params.arpRate);
        const int64_t step = floorStep (position + stepTolerance);
        if (step != lastStep)
        {
            if (mode >= 3)
            {
                triggerSequence (step);
            }
            else
            {
                releaseMovementNote();
                triggerArp (step);
            }
            lastStep = step;
        }
        if (movementNote >= 0 && ! slideArmed && position - (double) step >= (double) params.arpGate)
            releaseMovementNote();
    }

    lastPpq += beatsPerSample;
}
} // namespace kv

#include "Engine.h"

namespace kv
{
bool Engine::hasHeld() const noexcept
{
    for (const auto& channel : heldVelocity)
        for (float v : channel)
            if (v > 0.0f)
                return true;
    return false;
}

bool Engine::hasPhysicalHeld() const noexcept
{
    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < numNotes; ++n)
            if (heldVelocity[c][n] > 0.0f && ! released[c][n])
                return true;
    return false;
}

void Engine::transport (double bpm, double ppq, bool playing, bool ppqValid)
{
    tempo = bpm;
    lockLfoPhases (ppq, playing, ppqValid);
    if (ppqValid)
        lastPpq = ppq;
}

// The arpeggiator and the sequencer are not built yet: movement only keeps the clock.
void Engine::triggerArp (int64_t) {}
void Engine::triggerSequence (int64_t) {}

void Engine::advanceMovement() noexcept
{
    lastPpq += tempo / (60.0 * sampleRate);
}
} // namespace kv

// The pattern sequencer's note for one clock step: a figure from kv::patterns on the
// lowest held key, with accents and 303-style slides that hand the sounding voice
// over to the next note instead of starting a new one.

#include "engine/Engine.h"
#include "engine/Patterns.h"

#include <algorithm>

namespace kv
{
void Engine::retargetVoice (int voice, int note, float velocity, float accent) noexcept
{
    voices.retarget (voice, note, velocity, accent);
}

void Engine::triggerSequence (int64_t step)
{
    int root = 0, channel = 1;
    float keyVelocity = 0.0f;
    if (! heldEntry (0, root, channel, keyVelocity))
    {
        releaseMovementNote();
        return;
    }

    const auto& figure = patterns[(size_t) std::clamp (params.arpPattern, 0, numPatterns - 1)];
    const int s = (int) (step & 15);
    const int offset = figure.steps[(size_t) s];
    if (offset == Pattern::rest)
    {
        releaseMovementNote();
        return;
    }

    int note = root + offset;
    if (params.sequenceMode == 2)
    {
        // "Melody" climbs one octave per bar; negative bars stay on the same cycle.
        const int64_t octaves = std::clamp (params.arpOctaves, 1, 3);
        const int64_t bar = step / Pattern::length;
        note += 12 * (int) (((bar % octaves) + octaves) % octaves);
    }
    note = std::clamp (note, 0, numNotes - 1);

    const float accent = figure.accented (s) ? 1.0f : 0.0f;
    const float velocity = keyVelocity * (0.8f + 0.2f * accent * std::clamp (params.accent, 0.0f, 1.0f));

    int slideVoice = -1;
    if (slideArmed && channel == movementChannel)
        for (int i = 0; i < numVoices; ++i)
            if (voices.record (i).note == movementNote && voices.record (i).channel == channel && voices.sounding (i))
                slideVoice = i; // the latest in voice order wins

    if (slideVoice >= 0)
    {
        retargetVoice (slideVoice, note, velocity, accent);
    }
    else
    {
        releaseMovementNote();
        voices.record (startVoice (channel, note, velocity)).accentFlag = accent;
    }

    movementNote = note;
    movementChannel = channel;
    slideArmed = figure.slides (s);
}
} // namespace kv

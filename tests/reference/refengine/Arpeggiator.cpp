// The arpeggiator's note for one clock step. It walks the held keys by the absolute
// step number, so keys added or removed shift the position instead of restarting it.

#include "refengine/Engine.h"

#include <algorithm>

namespace kvref
{
void Engine::triggerArp (int64_t step)
{
    const int held = heldCount();
    if (held == 0)
        return;

    const int64_t length = (int64_t) held * std::clamp (params.arpOctaves, 1, 3);
    int64_t index = 0;
    if (params.arp == 2)
    {
        // Up / Down: the turns do not repeat the top and bottom notes.
        const int64_t cycle = std::max<int64_t> (2 * length, 3) - 2;
        const int64_t r = ((step % cycle) + cycle) % cycle;
        index = r < length ? r : cycle - r;
    }
    else
    {
        index = ((step % length) + length) % length;
    }

    int note = 0, channel = 1;
    float velocity = 0.0f;
    heldEntry ((int) (index % held), note, channel, velocity);
    const int played = std::min (note + 12 * (int) (index / held), numNotes - 1);

    movementNote = played;
    movementChannel = channel;
    startVoice (channel, played, velocity);
}
} // namespace kvref

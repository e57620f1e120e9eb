// The Melody Lab's voice entry. Its notes live on channel 16; the group sounding now
// is every channel-16 voice whose gate is still on, so no state is kept here.

#include "engine/Engine.h"

#include <algorithm>

namespace kv
{
void Engine::generatedChord (const std::array<int, 4>& notes, int count, float velocity, bool legato, float accent)
{
    constexpr int maxGroup = 4;
    std::array<int, maxGroup> group {};
    int collected = 0;
    for (int i = 0; i < numVoices; ++i)
    {
        const auto& v = voices.record (i);
        if (v.channel == melodyChannel && v.gate && voices.sounding (i))
        {
            if (collected < maxGroup)
                group[(size_t) collected++] = i;
            else
                releaseVoice (i);
        }
    }

    count = std::clamp (count, 0, maxGroup);
    for (int l = legato ? count : 0; l < collected; ++l)
        releaseVoice (group[(size_t) l]);

    for (int l = 0; l < count; ++l)
    {
        const int note = std::clamp (notes[(size_t) l], 0, numNotes - 1);
        if (legato && l < collected)
        {
            retargetVoice (group[(size_t) l], note, velocity, accent);
            continue;
        }
        voices.record (startVoice (melodyChannel, note, velocity)).accentFlag = accent;
    }
}
} // namespace kv

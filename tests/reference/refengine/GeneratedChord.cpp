// The Melody Lab's voice entry. Its notes live on channel 16; the group sounding now
// is every channel-16 voice whose gate is still on, so no state is kept here.

#include "refengine/Engine.h"

#include <algorithm>

namespace kvref
{
void Engine::generatedChord (const std::array<int, 4>& notes, int count, float velocity, bool legato, float accent)
{
    constexpr int maxGroup = 4;
    std::array<Voice*, maxGroup> group {};
    int collected = 0;
    for (auto& v : voices)
        if (v.channel == melodyChannel && v.gate && v.sounding())
        {
            if (collected < maxGroup)
                group[(size_t) collected++] = &v;
            else
                releaseVoice (v);
        }

    count = std::clamp (count, 0, maxGroup);
    for (int l = legato ? count : 0; l < collected; ++l)
        releaseVoice (*group[(size_t) l]);

    for (int l = 0; l < count; ++l)
    {
        const int note = std::clamp (notes[(size_t) l], 0, numNotes - 1);
        if (legato && l < collected)
        {
            retargetVoice (*group[(size_t) l], note, velocity, accent);
            continue;
        }
        startVoice (melodyChannel, note, velocity);
        for (auto& v : voices)
            if (v.startOrder == voiceCounter)
                v.accentFlag = accent;
    }
}
} // namespace kvref

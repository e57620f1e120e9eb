#include "melody/MelodyPlayback.h"

#include "engine/StepClock.h"

#include <algorithm>

namespace kv
{
namespace
{
// Swing delays odd steps by 0.0025 quarter note per percent.
double swingOffset (const Melody& melody, int step) noexcept
{
    return (step % 2 != 0) ? melody.swing * 0.0025 : 0.0;
}

double onset (const Melody& melody, int step) noexcept { return 0.25 * step + swingOffset (melody, step); }

// Notes of a step after the arpeggiator's pick: one tone of the chord walked over the
// octaves, by the step's place in the phrase so every loop walks the same way.
std::array<int, 4> pickedNotes (const Melody& melody, const MelodyArp& arp, int index, int& count) noexcept
{
    const auto chord = melody.chord (index, count);
    if (arp.mode == 0 || count <= 0)
        return chord;

    const int pattern = count * std::clamp (arp.octaves, 1, 3);
    const int cycle = arp.mode == 2 ? std::max (2 * pattern, 3) - 2 : pattern;
    const int r = index % cycle;
    const int idx = r < pattern ? r : cycle - r;
    const int note = chord[(size_t) (idx % count)] + 12 * (idx / count);
    count = 1;
    return { std::clamp (note, 0, 127), 0, 0, 0 };
}

bool shareANote (const std::array<int, 4>& a, int countA, const std::array<int, 4>& b, int countB) noexcept
{
    for (int x = 0; x < countA; ++x)
        for (int y = 0; y < countB; ++y)
            if (a[(size_t) x] == b[(size_t) y])
                return true;
    return false;
}
} // namespace

double melodyRateFactor (const MelodyArp& arp) noexcept
{
    return arp.mode == 0 ? 1.0 : 4.0 * stepLength (arp.rate);
}

MelodyArp melodyArpFrom (const Params& params) noexcept
{
    return { params.arp, params.arpRate, params.arpOctaves, params.arpGate };
}

PlayedStep melodyPlaybackStep (const Melody& melody, const MelodyArp& arp, int index) noexcept
{
    PlayedStep p;
    const int length = melody.length;
    const double e = melodyRateFactor (arp);
    const auto& step = melody.steps[(size_t) std::clamp (index, 0, Melody::maxSteps - 1)];
    const bool hasNext = index + 1 < length;
    const double nextOnset = onset (melody, index + 1);

    p.notes = pickedNotes (melody, arp, index, p.count);
    p.velocity = step.accent ? 118 : 88;
    p.accent = step.accent;
    p.start = e * onset (melody, index);

    if (step.slide && hasNext)
        p.tie = ! melody.steps[(size_t) (index + 1)].rest;
    if (p.tie)
    {
        p.end = e * (nextOnset + 0.0125); // a slight overlap into the next step
    }
    else
    {
        const double g = arp.mode != 0 ? (double) arp.gate : melody.gate / 100.0;
        p.end = e * std::min (nextOnset, onset (melody, index) + 0.25 * g);
    }

    // A repeated note is struck again at the next onset, never held across it.
    if (hasNext && p.count > 0)
    {
        int nextCount = 0;
        const auto next = pickedNotes (melody, arp, index + 1, nextCount);
        if (shareANote (p.notes, p.count, next, nextCount))
        {
            p.end = std::min (p.end, e * nextOnset);
            p.tie = false;
        }
    }
    return p;
}
} // namespace kv

// The phrase generator. The order of random draws below fixes which phrase a seed
// produces: changing it changes every stored seed's phrase.

#include "melody/Melody.h"

#include <algorithm>

namespace kv
{
namespace
{
enum Style
{
    acid303 = 0,
    goaWalk = 1,
    forestRandom = 2,
    risingSpiral = 3
};

// Draws reduced with the remainder on the unsigned value.
int32_t drawMod (Xorshift32& rng, uint32_t m) noexcept { return (int32_t) (rng.next() % m); }
} // namespace

void Melody::generate (bool mutate) noexcept
{
    // Settings outside their tables would divide by zero or index past the end.
    if (length <= 0 || scale < 0 || scale >= numMelodyScales || progression < 0 || progression >= numMelodyProgressions
        || style < 0 || style >= numMelodyStyles || range < 1)
        return;

    const int32_t n = std::min<int32_t> (length, maxSteps);
    const int32_t s = melodyScales[(size_t) scale].size;
    const int32_t h = range * s;
    const int32_t top = h - 1;
    const auto& roots = melodyProgressions[(size_t) progression].roots;
    Xorshift32 rng { seed };
    int32_t prev = 0;

    for (int32_t j = 0; j < n; ++j)
    {
        const int32_t quarter = std::min<int32_t> (4 * j / n, 3);
        const int32_t root = roots[(size_t) quarter] % s;
        const bool onBeat = j % 4 == 0;

        int32_t t = root;
        switch (style)
        {
            case acid303:
                if (onBeat)
                {
                    rng.next();
                }
                else
                {
                    t = root + 2 * drawMod (rng, 3); // root, third or fifth
                    if (drawMod (rng, 5) == 0)
                        t += s; // an octave up, one time in five
                }
                break;
            case goaWalk:
            {
                const int32_t walk = std::clamp (prev + drawMod (rng, 5) - 2, 0, top);
                t = onBeat ? root : walk;
                break;
            }
            case forestRandom:
            {
                const int32_t any = drawMod (rng, (uint32_t) h);
                t = onBeat ? root : any;
                break;
            }
            case risingSpiral:
            default:
                t = onBeat ? root + s * ((j / s) % range) : ((j % h) + root) % h;
                break;
        }

        Step fresh;
        fresh.degree = std::clamp (t, 0, top);
        const bool thin = drawMod (rng, 100) >= density; // drawn for every step, so step 0 keeps the order
        fresh.rest = j != 0 && thin;                     // the first step always plays
        fresh.accent = drawMod (rng, 100) < accents;
        fresh.slide = drawMod (rng, 100) < slides;

        auto& step = steps[(size_t) j];
        if (! step.locked && (! mutate || drawMod (rng, 100) < 45))
            step = fresh;
        prev = step.degree;
    }
}
} // namespace kv

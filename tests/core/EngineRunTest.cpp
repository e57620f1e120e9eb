// The run form of the render against the one-sample form: the same samples, bit for bit,
// whatever the run lengths, with notes and parameter moves between runs.
#include "WorstCaseScene.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Between runs, at the sample counts below: notes start and end, effect amounts rise from
// 0, the room switches, routes, shapes, rates, dampings and cuts move.
void moveAt (kv::Engine& e, int n)
{
    auto& p = e.params;
    switch (n)
    {
        case 0:
            for (int i = 0; i < 6; ++i)
                e.noteOn (1, kv::scenes::worstCaseNote (i), 0.8f);
            break;
        case 700:
        {
            p.chorus = p.delay = p.space = p.phaserMix = 0.0f;
            break;
        }
        case 1500:
        {
            p.chorus = 0.4f;
            p.delay = 0.3f;
            p.space = 0.5f;
            p.phaserMix = 0.6f;
            break;
        }
        case 2300:
        {
            p.roomMode = 0;
            p.lfo2Shape = 1;
            p.lfoDepth = 0.0f;
            break;
        }
        case 3100:
        {
            p.roomMode = 1;
            p.roomSize = 1.7f;
            p.lfoRate = 4.0f;
            p.lfo2Rate = 7.0f;
            p.lfo1Filter = 0.6f;
            break;
        }
        case 3900:
            e.noteOff (1, kv::scenes::worstCaseNote (2));
            break;
        case 4700:
        {
            p.lfoShape = 2;
            p.phaserRate = 1.5f;
            p.phaserDepth = 0.2f;
            p.stereoWidth = 0.4f;
            break;
        }
        case 5200:
        {
            // No LFO reaches a target (a fast LFO 1 still draws its holds from the voices'
            // noise generator), the cave with the chorus and phaser out, both dampings, the
            // cuts, and an echo tap shorter than a run.
            p.lfoDepth = p.lfo2Depth = p.lfo1Morph = p.lfo2Pan = p.lfo1Filter = 0.0f;
            p.lfoShape = 2;
            p.lfoSync = 0;
            p.lfoRate = 200.0f;
            p.roomMode = 0;
            p.chorus = p.phaserMix = 0.0f;
            p.delaySync = 0;
            p.delayMs = 0.1f;
            p.delayDamp = 0.5f;
            p.roomDamp = 0.4f;
            p.fxLowCut = 200.0f;
            p.fxHighCut = 5000.0f;
            break;
        }
        default:
            return;
    }
    e.paramsChanged();
}
} // namespace

TEST (EngineRun, RunsGiveTheSamplesOfTheOneSampleForm)
{
    // At 8 kHz the lines are short enough for the cave's and the echo's reads and writes
    // to wrap around their lines within the scene.
    for (double rate : { 48000.0, 8000.0 })
    {
        const int total = rate < 10000.0 ? 17000 : 7000;
        const int moves[] = { 0, 700, 1500, 2300, 3100, 3900, 4700, 5200, total };
        // Run lengths that do and do not line up with the 16-sample control ticks, one
        // sample at a time included.
        for (int longest : { 1, 16, 37, 512 })
        {
            auto single = std::make_unique<kv::Engine>();
            auto runs = std::make_unique<kv::Engine>();
            for (auto* e : { single.get(), runs.get() })
            {
                kv::scenes::setWorstCase (e->params);
                e->prepare (rate);
            }
            std::vector<float> expected (2 * (size_t) total), actual (2 * (size_t) total);
            for (int n = 0; n < total; ++n)
            {
                moveAt (*single, n);
                single->render (expected[(size_t) (2 * n)], expected[(size_t) (2 * n + 1)]);
            }
            std::vector<float> left ((size_t) total), right ((size_t) total);
            for (int n = 0, next = 0; n < total; n = next)
            {
                moveAt (*runs, n);
                const int nextMove = *std::upper_bound (std::begin (moves), std::end (moves), n);
                next = std::min (nextMove, n + 1 + (n * 7) % longest);
                runs->render (left.data() + n, right.data() + n, next - n);
            }
            for (int n = 0; n < total; ++n)
            {
                actual[(size_t) (2 * n)] = left[(size_t) n];
                actual[(size_t) (2 * n + 1)] = right[(size_t) n];
            }
            ASSERT_GT (*std::max_element (expected.begin(), expected.end()), 1.0e-3f) << "the scene renders sound";
            EXPECT_EQ (std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)), 0)
                << "runs of up to " << longest << " at " << rate << " Hz";
        }
    }
}

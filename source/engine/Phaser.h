#pragma once
// Four-stage phaser per channel. The sweep keeps turning while the mix is 0, so
// raising the mix never jumps the sweep; the all-pass work runs only when mixed in.

#include "engine/EffectMath.h"
#include "shell/Params.h"

#include <algorithm>
#include <cmath>

namespace kv
{
class Phaser
{
public:
    static constexpr int numStages = 4;

    void prepare (double sampleRate) noexcept
    {
        sr = sampleRate;
        sweep.prepare (sr);
        reset();
    }

    void reset() noexcept
    {
        sweep.phase = 0.0;
        for (auto& channel : states)
            for (auto& s : channel)
                s = 0.0f;
    }

    double sweepPhase() const noexcept { return sweep.phase; }

    void process (float& left, float& right, const Params& p) noexcept
    {
        const double phase = sweep.advance (p.phaserRate);

        const float mix = std::clamp (p.phaserMix, 0.0f, 0.7f);
        if (mix <= 0.0f)
            return;
        const double depth = std::clamp ((double) p.phaserDepth, 0.0, 1.0);
        left = processChannel (left, states[0], phase, depth, mix);
        right = processChannel (right, states[1], phase + 0.15, depth, mix);
    }

private:
    float processChannel (float x, float (&s)[numStages], double turn, double depth, float mix) const noexcept
    {
        const double fc = 300.0 + depth * (450.0 + 400.0 * fast::sinTurns (turn));
        const double t = fast::tanTurns (0.5 * fc / sr); // tan(pi fc / sr)
        const float a = (float) ((t - 1.0) / (t + 1.0));
        float y = x;
        for (auto& state : s)
        {
            const float in = y;
            y = a * in + state;
            state = flushTiny (in - a * y);
        }
        return (1.0f - mix) * x + mix * y;
    }

    double sr = 48000.0;
    Sweep sweep;
    float states[2][numStages] {};
};
} // namespace kv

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
        tick = 0;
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
        {
            tick = 0;
            return;
        }
        mixIn (left, right, p, phase, mix);
    }

private:
    static constexpr int interval = 16;

    // Out of line: a phaser that is not mixed in costs its caller no registers.
    __attribute__ ((noinline)) void mixIn (float& left, float& right, const Params& p, double phase, float mix) noexcept
    {
        const double depth = std::clamp ((double) p.phaserDepth, 0.0, 1.0);
        // The all-pass coefficients follow a slow sweep: formed exactly every sixteen
        // samples, here, eight and sixteen samples on, and drawn as the parabola through
        // the three between.
        if (tick == 0 || depth != coeffDepth)
        {
            coeffDepth = depth;
            coeffStart = tick;
            const int span = interval - tick;
            coeffSpan = 1.0 / (double) span;
            const double step = sweep.stepPerSample();
            for (int c = 0; c < 2; ++c)
            {
                const double at = phase + (c == 0 ? 0.0 : 0.15);
                const double now = coefficient (at, depth);
                const double middle = coefficient (at + 0.5 * (double) span * step, depth);
                const double end = coefficient (at + (double) span * step, depth);
                coeffNow[c] = now;
                coeffSlope[c] = 4.0 * middle - 3.0 * now - end;
                coeffBend[c] = 2.0 * now - 4.0 * middle + 2.0 * end;
            }
        }
        const double u = (double) (tick - coeffStart) * coeffSpan;
        left = processChannel (left, states[0], (float) (coeffNow[0] + u * (coeffSlope[0] + u * coeffBend[0])), mix);
        right = processChannel (right, states[1], (float) (coeffNow[1] + u * (coeffSlope[1] + u * coeffBend[1])), mix);
        tick = tick + 1 == interval ? 0 : tick + 1;
    }

    double coefficient (double turn, double depth) const noexcept
    {
        const double fc = 300.0 + depth * (450.0 + 400.0 * fast::sinTurns (turn));
        const double t = fast::tanTurns (0.5 * fc / sr); // tan(pi fc / sr)
        return (t - 1.0) / (t + 1.0);
    }

    float processChannel (float x, float (&s)[numStages], float a, float mix) const noexcept
    {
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
    int tick = 0;
    int coeffStart = 0;
    double coeffSpan = 1.0;
    double coeffDepth = 0.0;
    double coeffNow[2] {}, coeffSlope[2] {}, coeffBend[2] {};
    float states[2][numStages] {};
};
} // namespace kv

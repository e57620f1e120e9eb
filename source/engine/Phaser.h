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
        for (auto& stage : states)
            stage = StereoLanes {};
    }

    double sweepPhase() const noexcept { return sweep.phase; }

    void setParams (const Params& p) noexcept
    {
        sweep.setRate (p.phaserRate);
        mix = std::clamp (p.phaserMix, 0.0f, 0.7f);
        depth = std::clamp ((double) p.phaserDepth, 0.0, 1.0);
    }

    __attribute__ ((always_inline)) void process (float& left, float& right) noexcept
    {
        onStereoPair (left, right, [&] (StereoLanes& x) { process (x); });
    }

    // The same on the chain's running pair: left and right in lanes 0 and 1, copied in 2 and 3.
    __attribute__ ((always_inline)) void process (StereoLanes& x) noexcept
    {
        const double phase = sweep.advance();
        if (mix <= 0.0f)
        {
            tick = 0;
            return;
        }
        float left = x[0], right = x[1];
        mixIn (left, right, phase);
        x = StereoLanes { left, right, left, right };
    }

private:
    static constexpr int interval = 16;

    using StereoFloats = float __attribute__ ((vector_size (2 * sizeof (float))));

    // Both channels side by side, lane 0 left and lane 1 right. Out of line: a phaser that
    // is not mixed in costs its caller no registers.
    KV_LANE_CLONES __attribute__ ((noinline)) void mixIn (float& left, float& right, double phase) noexcept
    {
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
            const StereoDoubles at { phase, phase + 0.15 }; // the right channel's sweep runs ahead
            const StereoDoubles now = coefficients (at);
            const StereoDoubles middle = coefficients (at + 0.5 * (double) span * step);
            const StereoDoubles end = coefficients (at + (double) span * step);
            coeffNow = now;
            coeffSlope = 4.0 * middle - 3.0 * now - end;
            coeffBend = 2.0 * now - 4.0 * middle + 2.0 * end;
        }
        const double u = (double) (tick - coeffStart) * coeffSpan;
        const auto coeff = __builtin_convertvector(coeffNow + u * (coeffSlope + u * coeffBend), StereoFloats);
        const StereoLanes a { coeff[0], coeff[1], 0.0f, 0.0f };
        const StereoLanes x { left, right, 0.0f, 0.0f };
        StereoLanes y = x;
#pragma GCC unroll 4
        for (auto& state : states)
        {
            const StereoLanes in = y;
            y = a * in + state;
            state = flushTiny (in - a * y);
        }
        const StereoLanes out = (1.0f - mix) * x + mix * y;
        left = out[0];
        right = out[1];
        tick = tick + 1 == interval ? 0 : tick + 1;
    }

    // The all-pass coefficient for a sweep position in turns, for both channels at once.
    __attribute__ ((always_inline)) StereoDoubles coefficients (StereoDoubles turn) const noexcept
    {
        const StereoDoubles fc = 300.0 + depth * (450.0 + 400.0 * sinTurns (turn));
        const StereoDoubles half = 0.5 * fc / sr; // tan(pi fc / sr) is tan(2 pi half)
        const StereoDoubles t = sinTurns (half) / sinTurns (half + 0.25);
        return (t - 1.0) / (t + 1.0);
    }

    double sr = 48000.0;
    Sweep sweep;
    float mix = 0.0f;
    double depth = 0.6;
    int tick = 0;
    int coeffStart = 0;
    double coeffSpan = 1.0;
    double coeffDepth = 0.0;
    StereoDoubles coeffNow {}, coeffSlope {}, coeffBend {};
    StereoLanes states[numStages] {};
};
} // namespace kv

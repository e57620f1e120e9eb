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

    // The same on the chain's running pair: left and right in lanes 0 and 1, copied in 2 and
    // 3 (the upper lanes run the same sections on the copy, so they stay a copy).
    __attribute__ ((always_inline)) void process (StereoLanes& x) noexcept
    {
        const double phase = sweep.advance();
        if (mix <= 0.0f)
        {
            tick = 0;
            return;
        }
        if (tick == 0 || depth != coeffDepth)
            formCoefficients (phase);
        const StereoLanes a = coeffs[tick];
        StereoLanes y = x;
#pragma GCC unroll 4
        for (auto& state : states)
        {
            const StereoLanes in = y;
            y = a * in + state;
            state = flushTiny (in - a * y);
        }
        x = (1.0f - mix) * x + mix * y;
        tick = tick + 1 == interval ? 0 : tick + 1;
    }

    // The same on a run of pairs. Not mixed in, only the sweep turns.
    __attribute__ ((always_inline)) void process (StereoLanes* x, int n) noexcept
    {
        if (mix <= 0.0f)
        {
            sweep.advance (n);
            tick = 0;
            return;
        }
        for (int j = 0; j < n; ++j)
            process (x[j]);
    }

private:
    static constexpr int interval = 16;

    // The all-pass coefficients follow a slow sweep: formed exactly every sixteen samples,
    // here, eight and sixteen samples on, and drawn as the parabola through the three for
    // each sample left in the span, all at once. Out of line: it runs once per span, and a
    // phaser that is not mixed in costs its caller no registers for it.
    KV_LANE_CLONES __attribute__ ((noinline)) void formCoefficients (double phase) noexcept
    {
        coeffDepth = depth;
        const int start = tick;
        const int span = interval - tick;
        const double spanShare = 1.0 / (double) span;
        const double step = sweep.stepPerSample();
        const StereoDoubles at { phase, phase + 0.15 }; // the right channel's sweep runs ahead
        const StereoDoubles now = coefficients (at);
        const StereoDoubles middle = coefficients (at + 0.5 * (double) span * step);
        const StereoDoubles end = coefficients (at + (double) span * step);
        const StereoDoubles slope = 4.0 * middle - 3.0 * now - end;
        const StereoDoubles bend = 2.0 * now - 4.0 * middle + 2.0 * end;
        for (int t = start; t < interval; ++t)
        {
            const double u = (double) (t - start) * spanShare;
            const StereoDoubles c = now + u * (slope + u * bend);
            coeffs[t] = StereoLanes { (float) c[0], (float) c[1], (float) c[0], (float) c[1] };
        }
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
    double coeffDepth = 0.0;
    StereoLanes coeffs[interval] {}; // this span's coefficients by tick, left and right (and a copy)
    StereoLanes states[numStages] {};
};
} // namespace kv

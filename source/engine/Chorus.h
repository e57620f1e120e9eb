#pragma once
// Stereo chorus: two short lines read by taps that sweep around 14 ms (left) and
// 17 ms (right), the right sweep a quarter cycle ahead. Lines sized in `prepare`.

#include "engine/EffectMath.h"
#include "shell/Params.h"

#include <algorithm>
#include <vector>

namespace kv
{
class Chorus
{
public:
    void prepare (double sampleRate)
    {
        sr = sampleRate;
        sweep.prepare (sr);
        length = wholeSamples (0.05 * sr) + 4;
        lineL.assign ((size_t) length, 0.0f);
        lineR.assign ((size_t) length, 0.0f);
        resetState();
    }

    void reset() noexcept
    {
        std::fill (lineL.begin(), lineL.end(), 0.0f);
        std::fill (lineR.begin(), lineR.end(), 0.0f);
        resetState();
    }

    // Everything but the lines, which `prepare` has just zeroed.
    void resetState() noexcept
    {
        write = 0;
        sweep.phase = 0.0;
    }

    bool ready() const noexcept { return length > 0; }
    int lineLength() const noexcept { return length; }

    void process (float& left, float& right, const Params& p, float amount) noexcept
    {
        lineL[(size_t) write] = left;
        lineR[(size_t) write] = right;

        const double phase = sweep.advance (p.chorusRate);
        if (amount == 0.0f) // the lines and the sweep keep running; nothing is mixed in
        {
            write = write + 1 == length ? 0 : write + 1;
            return;
        }

        // Depth 2 swings the taps by 8 ms, so the sweep never reaches past the line.
        const double depth = std::clamp ((double) p.chorusDepth, 0.0, 2.0);
        const double delayL = sr * (0.014 + 0.004 * depth * fast::sinTurns (phase));
        const double delayR = sr * (0.017 + 0.004 * depth * fast::sinTurns (phase + 0.25));

        left += readLinear (lineL.data(), length, write, delayL) * amount;
        right += readLinear (lineR.data(), length, write, delayR) * amount;

        write = write + 1 == length ? 0 : write + 1;
    }

    double sweepPhase() const noexcept { return sweep.phase; }

private:
    Sweep sweep;
    double sr = 48000.0;
    int length = 0;
    int write = 0;
    std::vector<float> lineL, lineR;
};
} // namespace kv

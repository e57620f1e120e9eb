#pragma once
// Stereo chorus: two short lines read by taps that sweep around 14 ms (left) and
// 17 ms (right), the right sweep a quarter cycle ahead. Lines sized in `prepare`.

#include "engine/EffectMath.h"
#include "engine/LineMemory.h"
#include "shell/Params.h"

#include <algorithm>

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

    void setParams (const Params& p) noexcept
    {
        sweep.setRate (p.chorusRate);
        // Depth 2 swings the taps by 8 ms, so the sweep never reaches past the line.
        swing = 0.004 * std::clamp ((double) p.chorusDepth, 0.0, 2.0);
    }

    // Inlined into the chain, which is built for each instruction set.
    __attribute__ ((always_inline)) void process (float& left, float& right, float amount) noexcept
    {
        onStereoPair (left, right, [&] (StereoLanes& x) { process (x, amount); });
    }

    // The same on the chain's running pair: left and right in lanes 0 and 1, copied in 2 and 3.
    __attribute__ ((always_inline)) void process (StereoLanes& x, float amount) noexcept
    {
        lineL[(size_t) write] = x[0];
        lineR[(size_t) write] = x[1];

        const double phase = sweep.advance();
        if (amount == 0.0f) // the lines and the sweep keep running; nothing is mixed in
        {
            write = write + 1 == length ? 0 : write + 1;
            return;
        }

        // Both taps side by side: left in lane 0, right a quarter cycle ahead in lane 1.
        const StereoDoubles delay = sr * (StereoDoubles { 0.014, 0.017 } + swing * sinTurns (StereoDoubles { phase, phase + 0.25 }));

        // Fractional read positions behind the write; the sweep stays under one line length.
        StereoDoubles position = (double) write - delay;
        position = position < 0.0 ? position + (double) length : position;
        const StereoInts whole = __builtin_convertvector(position, StereoInts); // not negative: the floor
        const StereoDoubles frac = position - __builtin_convertvector(whole, StereoDoubles);

        const float readL = readBetween (lineL.data(), whole[0], (float) frac[0]);
        const float readR = readBetween (lineR.data(), whole[1], (float) frac[1]);
        x += StereoLanes { readL, readR, readL, readR } * amount;

        write = write + 1 == length ? 0 : write + 1;
    }

    double sweepPhase() const noexcept { return sweep.phase; }

private:
    // The line value `frac` of the way from sample i0 to the next; a position that rounded
    // up to the line length is the start.
    float readBetween (const float* line, int i0, float frac) const noexcept
    {
        i0 = i0 >= length ? i0 - length : i0;
        const int i1 = i0 + 1 == length ? 0 : i0 + 1;
        return line[i0] + (line[i1] - line[i0]) * frac;
    }

    Sweep sweep;
    double swing = 0.004; // seconds either side of the centre taps
    double sr = 48000.0;
    int length = 0;
    int write = 0;
    LineMemory lineL, lineR;
};
} // namespace kv

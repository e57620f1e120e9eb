#pragma once
// The room: a two-line saturating "cave" network that always runs, and a four-line
// diffuse network with a lossless mixing matrix whose taps scale with the room size.
// Lines sized in `prepare`.

#include "engine/EffectMath.h"
#include "engine/LineMemory.h"
#include "shell/Params.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kv
{
// What both networks take from the parameters: the damping of the line returns and the
// decay of the feedback.
struct RoomSettings
{
    float damp = 0.0f;
    float keep = 1.0f; // 1 - damp: the share of the new sample the damping state takes in
    float decay = 0.62f;

    void set (const Params& p) noexcept
    {
        damp = std::clamp (p.roomDamp, 0.0f, 0.95f);
        keep = 1.0f - damp;
        decay = std::clamp (p.roomDecay, 0.1f, 0.9f);
    }
};

class CaveNetwork
{
public:
    // Both lines in one ring of left-right frames, as long as the longer line: the longer
    // line reads the frame about to be written. (A power-of-two ring would nearly double it:
    // both lengths lie just above one.)
    void prepare (double sampleRate)
    {
        lengthA = wholeSamples (0.149 * sampleRate);
        lengthB = wholeSamples (0.173 * sampleRate);
        frames = std::max (lengthA, lengthB);
        ring.assign ((size_t) frames * 2, 0.0f);
        resetState();
    }

    void reset() noexcept
    {
        std::fill (ring.begin(), ring.end(), 0.0f);
        resetState();
    }

    // Everything but the ring, which `prepare` has just zeroed.
    void resetState() noexcept
    {
        write = 0;
        state = StereoLanes {};
        outA = outB = 0.0f;
    }

    int lengthOfA() const noexcept { return lengthA; }
    int lengthOfB() const noexcept { return lengthB; }

    void setParams (const Params& p) noexcept { settings.set (p); }

    // Runs one sample; the returns are in `outA` (left) and `outB` (right). Line A in lane 0,
    // line B in lane 1. The chain runs the three steps itself, so the line saturator can
    // share one tanh with the other saturators of the sample.
    __attribute__ ((always_inline)) void process (float left, float right) noexcept
    {
        const StereoLanes read = readReturns();
        store (tanhLanes (feedback (StereoLanes { left, right, left, right }, read)));
    }

    // The two returns (damped when damping is on), also left in `outA` and `outB`. The
    // upper pair is a copy that rides along unused.
    __attribute__ ((always_inline)) StereoLanes readReturns() noexcept
    {
        const float a = ring[(size_t) wrapBehind (lengthA) * 2];
        const float b = ring[(size_t) wrapBehind (lengthB) * 2 + 1];
        StereoLanes read { a, b, a, b };
        state = flushTiny (state + (read - state) * settings.keep);
        if (settings.damp != 0.0f)
            read = state;
        outA = read[0];
        outB = read[1];
        return read;
    }

    // What goes into the saturator ahead of each line: each line is fed from the other
    // one's return. `x` is the input pair, left and right in lanes 0 and 1.
    __attribute__ ((always_inline)) StereoLanes feedback (StereoLanes x, StereoLanes read) const noexcept
    {
        const StereoLanes crossed = __builtin_shufflevector (read, read, 1, 0, 2, 3);
        return settings.decay * crossed + x;
    }

    // Writes the saturated feedback (lanes 0 and 1) and moves on one sample.
    __attribute__ ((always_inline)) void store (StereoLanes saturated) noexcept
    {
        const StereoLanes fed = flushTiny (saturated);
        ring[(size_t) write * 2] = fed[0];
        ring[(size_t) write * 2 + 1] = fed[1];
        write = write + 1 == frames ? 0 : write + 1;
    }

    float outA = 0.0f, outB = 0.0f;

private:
    RoomSettings settings;
    int lengthA = 0, lengthB = 0;
    int frames = 0;
    int write = 0;
    StereoLanes state {};

    // The frame `behind` samples before the write (1 <= behind <= frames).
    int wrapBehind (int behind) const noexcept
    {
        const int i = write - behind;
        return i < 0 ? i + frames : i;
    }

    LineMemory ring;
};

class DiffuseNetwork
{
public:
    static constexpr int numLines = 4;
    static constexpr double lineSeconds[numLines] = { 0.039, 0.052, 0.065, 0.078 };

    // The four lines run side by side as the lanes of one vector. Each line keeps its own
    // ring, as long as its tap reaches at the largest room size (a tap that reaches the
    // whole ring reads the sample about to be written), all four in one allocation.
    void prepare (double sampleRate)
    {
        sr = sampleRate;
        int start = 0;
        for (int k = 0; k < numLines; ++k)
        {
            lengths[k] = tapBehind (k, maxSize);
            starts[k] = start;
            start += lengths[k];
        }
        ends = starts + lengths;
        ring.assign ((size_t) start, 0.0f);
        resetState();
    }

    void reset() noexcept
    {
        std::fill (ring.begin(), ring.end(), 0.0f);
        resetState();
    }

    // Everything but the ring, which `prepare` has just zeroed.
    void resetState() noexcept
    {
        writes = starts;
        states = Lines {};
        placeTaps(); // the rate may have moved
    }

    // How far back line k reaches, in samples.
    int lineLength (int k) const noexcept { return lengths[k]; }

    void setParams (const Params& p) noexcept
    {
        settings.set (p);
        const double size = std::clamp ((double) p.roomSize, 0.25, maxSize);
        if (size != tapsSize)
        {
            tapsSize = size;
            placeTaps();
        }
    }

    using Lines = lanes::Lanes<numLines>::Floats;

    // Adds the diffuse return to the running sample. The chain runs the steps itself, so
    // the line saturator can share one tanh with the other saturators of the sample.
    __attribute__ ((always_inline)) void process (float& left, float& right, float amount) noexcept
    {
        onStereoPair (left, right, [&] (StereoLanes& x) {
            const Lines t = readLines();
            store (tanhLanes (feedback (x, t)));
            mixReturn (x, t, amount);
        });
    }

    // The four damped line reads.
    __attribute__ ((always_inline)) Lines readLines() noexcept
    {
        // Positions in `ring`, each line's within its own ring: the tap and the sample after it.
        Indices i0 = writes - tapsBehind;
        i0 += (i0 < starts) & lengths;
        Indices i1 = i0 + 1;
        i1 -= (i1 == ends) & lengths;
        const float* r = ring.data();
        const Lines a { r[i0[0]], r[i0[1]], r[i0[2]], r[i0[3]] };
        const Lines b { r[i1[0]], r[i1[1]], r[i1[2]], r[i1[3]] };
        const Lines raw = a + (b - a) * tapsFraction;
        states = flushTiny (states + (raw - states) * settings.keep);
        return states;
    }

    // What goes into the saturator ahead of each line: half the input (left and right in
    // lanes 0 and 1, copied in 2 and 3: lines 0 and 2 hear the left) and the lines mixed
    // through the lossless matrix.
    __attribute__ ((always_inline)) Lines feedback (StereoLanes x, Lines t) const noexcept
    {
        const float m = 0.5f * (t[0] + t[1] + t[2] + t[3]);
        return 0.5f * x + (m - t) * settings.decay;
    }

    // Writes the saturated feedback and moves on one sample.
    __attribute__ ((always_inline)) void store (Lines saturated) noexcept
    {
        const Lines stored = flushTiny (saturated);
        float* r = ring.data();
        r[writes[0]] = stored[0];
        r[writes[1]] = stored[1];
        r[writes[2]] = stored[2];
        r[writes[3]] = stored[3];
        writes += 1;
        writes -= (writes == ends) & lengths;
    }

    // Lines 0 and 2 to the left, 1 and 3 to the right of the running pair.
    __attribute__ ((always_inline)) static void mixReturn (StereoLanes& x, Lines t, float amount) noexcept
    {
        const Lines sides = t + __builtin_shufflevector (t, t, 2, 3, 0, 1);
        x += sides * amount * 0.7f;
    }

private:
    // The taps stand still while the room size does: a tap d samples behind the write
    // reads ceil(d) behind and interpolates by the fraction of -d, the same for every
    // sample (whole write indices keep that subtraction exact), as a per-sample read would.
    void placeTaps() noexcept
    {
        for (int k = 0; k < numLines; ++k)
        {
            tapsBehind[k] = tapBehind (k, tapsSize);
            tapsFraction[k] = (float) (tapsBehind[k] - lineSeconds[k] * sr * tapsSize);
        }
    }

    // Whole samples behind the write of line k's tap at a room size: the delay rounded up.
    int tapBehind (int k, double size) const noexcept { return (int) -std::floor (-(lineSeconds[k] * sr * size)); }

    static constexpr double maxSize = 2.0; // room size 2 doubles every tap

    RoomSettings settings;
    double sr = 48000.0;
    double tapsSize = 1.0;
    // Line k's ring is ring[starts[k]] up to before ring[ends[k]]; its write is at writes[k].
    using Indices = decltype (Lines {} < Lines {});
    Indices tapsBehind {};
    Lines tapsFraction {};
    Indices lengths {}, starts {}, ends {}, writes {};
    Lines states {};
    LineMemory ring;
};
} // namespace kv

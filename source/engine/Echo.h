#pragma once
// Cross-fed stereo echo: whole-sample taps, the right one 9 ms later, optional
// one-pole damping in the loop, feedback crossing sides so repeats alternate.
// Host-synced lengths follow the tempo; everything is capped at 1.9 s.

#include "engine/EffectMath.h"
#include "engine/LineMemory.h"
#include "shell/Params.h"

#include <algorithm>

namespace kv
{
struct EchoTaps
{
    int left = 0;
    int right = 0;
};

class Echo
{
public:
    // Beats per repeat for "1/8 dotted", "1/4", "1/8", "1/16", "1/8 triplet", "1/2".
    static constexpr double divisionBeats[] = { 0.75, 1.0, 0.5, 0.25, 1.0 / 3.0, 2.0 };
    static constexpr double maxSeconds = 1.9;

    void prepare (double sampleRate)
    {
        sr = sampleRate;
        rightExtra = wholeSamples (0.009 * sr);
        // Room for the longest right tap (the 1.9 s cap plus the 9 ms offset) and the write.
        length = wholeSamples (maxSeconds * sr) + rightExtra + 1;
        frames.assign ((size_t) length * 2, 0.0f);
        resetState();
    }

    void reset() noexcept
    {
        std::fill (frames.begin(), frames.end(), 0.0f);
        resetState();
    }

    // Everything but the lines, which `prepare` has just zeroed.
    void resetState() noexcept
    {
        write = 0;
        state = StereoLanes {};
        currentTaps = tapsFor (tapsSync, tapsDivision, tapsMs, tapsTempo); // the rate may have moved
    }

    bool ready() const noexcept { return length > 0; }
    int lineLength() const noexcept { return length; }

    EchoTaps taps (const Params& p, double tempo) const noexcept { return tapsFor (p.delaySync, p.delayDivision, p.delayMs, tempo); }

    // The taps move only with the time settings and the tempo: they are formed again then.
    void setParams (const Params& p, double tempo) noexcept
    {
        if (p.delaySync != tapsSync || p.delayDivision != tapsDivision || p.delayMs != tapsMs || tempo != tapsTempo)
        {
            tapsSync = p.delaySync;
            tapsDivision = p.delayDivision;
            tapsMs = p.delayMs;
            tapsTempo = tempo;
            currentTaps = taps (p, tempo);
        }
        damp = std::clamp (p.delayDamp, 0.0f, 0.95f);
        keep = 1.0f - damp;
        feedback = std::clamp (p.delayFeedback, 0.0f, 0.7f);
    }

    // Inlined into the chain, which runs it every sample. Both channels side by side:
    // lane 0 left, lane 1 right, and each line sample a left-right frame.
    __attribute__ ((always_inline)) void process (float& left, float& right, float amount) noexcept
    {
        onStereoPair (left, right, [&] (StereoLanes& x) { process (x, amount); });
    }

    // The same on the chain's running pair: left and right in lanes 0 and 1, copied in 2 and 3.
    __attribute__ ((always_inline)) void process (StereoLanes& x, float amount) noexcept
    {
        const auto& t = currentTaps;
        const float tapL = frames[(size_t) wrap (write + length - t.left) * 2];
        const float tapR = frames[(size_t) wrap (write + length - t.right) * 2 + 1];
        StereoLanes tap { tapL, tapR, tapL, tapR }; // the upper pair is a copy that rides along unused
        state = flushTiny (state + (tap - state) * keep);
        if (damp != 0.0f)
            tap = state;

        // The feedback crosses sides: the left line hears the right tap and the other way.
        const StereoLanes crossed = __builtin_shufflevector (tap, tap, 1, 0, 2, 3);
        const StereoLanes fed = flushTiny (feedback * crossed + x);
        frames[(size_t) write * 2] = fed[0];
        frames[(size_t) write * 2 + 1] = fed[1];

        x += tap * amount;
        write = write + 1 == length ? 0 : write + 1;
    }

    EchoTaps tapsFor (int sync, int divisionIndex, float ms, double tempo) const noexcept
    {
        double wanted;
        if (sync != 0)
        {
            const int division = std::clamp (divisionIndex, 0, 5);
            wanted = 60.0 * sr / tempo * divisionBeats[division];
        }
        else
        {
            wanted = (double) ms * sr / 1000.0;
        }
        if (! (wanted >= 1.0)) // also catches a tempo that is not a number
            wanted = 1.0;
        wanted = std::min (wanted, maxSeconds * sr);
        const int d = wholeSamples (wanted);
        return { d, std::min (d + rightExtra, length - 1) };
    }

    int wrap (int index) const noexcept { return index >= length ? index - length : index; }

    double sr = 48000.0;
    int length = 0;
    int rightExtra = 0;
    int write = 0;
    StereoLanes state {};
    LineMemory frames; // left and right side by side
    float damp = 0.0f, keep = 1.0f, feedback = 0.38f;
    // The settings the current taps were formed from (until the first call, the defaults).
    EchoTaps currentTaps;
    int tapsSync = Params().delaySync, tapsDivision = Params().delayDivision;
    float tapsMs = Params().delayMs;
    double tapsTempo = 145.0;
};
} // namespace kv

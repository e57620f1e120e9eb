#include "engine/OscillatorLanes.h"

#include "engine/Oscillators.h"
#include "engine/SpectralReader.h"
#include "engine/SpectralTable.h"

#include <algorithm>
#include <cstdint>

// Vectors only pass between always-inlined functions here (see engine/Lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv
{
namespace
{
using lanes::get;
using lanes::set;
using lanes::toDouble;
using lanes::toFloat;
using osc::classicShape;
using osc::sinCycles;
using osc::wrap;

// One group of up to N voices; lanes past `count` carry harmless copies of lane 0.
template <int N>
KV_LANE_INLINE void renderGroup (Voice* const* voices, int count, const OscillatorInputs& in, const float* noise,
                                 OscillatorOutput* out) noexcept
{
    using Doubles = typename lanes::Lanes<N>::Doubles;
    using Floats = typename lanes::Lanes<N>::Floats;

    const bool spectral = in.bank > 0.0f;
    const bool classic = in.bank < 1.0f;
    const bool needOsc2 = in.fm || in.mix != 0.0f; // osc 2 is silent otherwise
    const double morph = in.morph;

    SpectralReadPoint point;
    if (spectral)
    {
        const float q = in.position * 5.0f;
        point.frame0 = (int) q;
        point.frame1 = std::min (point.frame0, 4) + 1;
        point.frameFrac = q - (float) point.frame0;
    }

    auto lane = [&] (int i) -> Voice& { return *voices[i < count ? i : 0]; };

    const float countF = (float) in.copies;
    Floats mainSum {}, sideSum {};
    for (int j = 0; j < in.copies; ++j)
    {
        Doubles p1, p2, t1, t2;
        for (int i = 0; i < N; ++i)
        {
            const Voice& v = lane (i);
            set (p1, i, v.osc1Phase[j]);
            set (p2, i, v.osc2Phase[j]);
            set (t1, i, v.osc1Step[j]);
            set (t2, i, v.osc2Step[j]);
        }

        // Oscillator 2 runs the morph backwards: a sine where oscillator 1 is a saw.
        const Floats w = needOsc2 ? classicShape (1.0 - morph, p2, t2) : Floats {};
        const Doubles fmIndex = in.fm ? 4.0 * (double) in.fmAmount * toDouble (w) : Doubles {}; // radians; read only by FM

        Floats spectralValue {};
        if (spectral)
        {
            Doubles read = wrap (in.fm ? p1 + fmIndex / osc::twoPi : p1) * (double) SpectralTable::size;
            for (int i = 0; i < N; ++i)
            {
                point.level = SpectralTable::bandLevel (get (t1, i));
                point.index = (int) get (read, i);
                point.sampleFrac = (float) (get (read, i) - point.index);
                if (point.index >= SpectralTable::size) // a phase that rounds up to exactly 1
                {
                    point.index = 0;
                    point.sampleFrac = 0.0f;
                }
                float value = readSpectralFamily (in.family, point);
                if (in.familyFade < 1.0f)
                {
                    const float previous = readSpectralFamily (in.previousFamily, point);
                    value = previous + (value - previous) * in.familyFade;
                }
                set (spectralValue, i, value);
            }
        }

        Floats classicValue {};
        if (classic)
            classicValue = in.fm ? toFloat (sinCycles (p1 + fmIndex / osc::twoPi)) : classicShape (morph, p1, t1);

        Floats o;
        if (in.bank >= 1.0f)
            o = spectralValue;
        else if (in.bank == 0.0f)
            o = classicValue;
        else
            o = classicValue + (spectralValue - classicValue) * in.bank;

        if (! in.fm)
            o = o * (1.0f - in.mix) + w * in.mix;

        p1 = wrap (p1 + t1);
        p2 = wrap (p2 + t2);
        for (int i = 0; i < count; ++i)
        {
            voices[i]->osc1Phase[j] = get (p1, i);
            voices[i]->osc2Phase[j] = get (p2, i);
        }

        mainSum += o / countF;
        if (in.copies == 3)
            sideSum += (float) (j - 1) * o * 0.25f / countF;
    }

    Doubles sub, subStep;
    Floats noiseLanes;
    for (int i = 0; i < N; ++i)
    {
        set (sub, i, lane (i).subPhase);
        set (subStep, i, lane (i).subStep);
        set (noiseLanes, i, noise[i < count ? i : 0]);
    }
    Floats source = mainSum + toFloat (sinCycles (sub)) * in.sub + noiseLanes * in.noise;
    sub = wrap (sub + subStep);
    for (int i = 0; i < count; ++i)
    {
        voices[i]->subPhase = get (sub, i);
        out[i] = { get (source, i), get (sideSum, i) };
    }
}

// Eight and four lanes, each built for AVX2 and for SSE2.
KV_LANE_CLONES void renderEight (Voice* const* voices, int count, const OscillatorInputs& in, const float* noise,
                                 OscillatorOutput* out) noexcept
{
    renderGroup<8> (voices, count, in, noise, out);
}

KV_LANE_CLONES void renderFour (Voice* const* voices, int count, const OscillatorInputs& in, const float* noise,
                                OscillatorOutput* out) noexcept
{
    renderGroup<4> (voices, count, in, noise, out);
}
} // namespace

void renderOscillatorLanes (Voice* const* voices, int count, const OscillatorInputs& in, const float* noise, OscillatorOutput* out) noexcept
{
    if (count == 1) // one voice on its own, without the group loop
    {
        renderGroup<1> (voices, 1, in, noise, out);
        return;
    }
    lanes::forEachGroup (count, [&] (int first, int size, int width) {
        if (width == 1)
            renderGroup<1> (voices + first, size, in, noise + first, out + first);
        else if (width == 4)
            renderFour (voices + first, size, in, noise + first, out + first);
        else
            renderEight (voices + first, size, in, noise + first, out + first);
    });
}
} // namespace kv

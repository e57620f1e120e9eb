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
using lanes::toDouble;
using lanes::toFloat;
using osc::classicShape;
using osc::sinCycles;
using osc::wrap;

// The N voices from `base`; only those whose bit is set in `active` keep their new state.
template <int N>
KV_LANE_INLINE void renderGroup (VoiceLanes& L, int base, unsigned active, const OscillatorInputs& in, const float* noise, float* source,
                                 float* side) noexcept
{
    using Doubles = typename lanes::Lanes<N>::Doubles;
    using Floats = typename lanes::Lanes<N>::Floats;
    using lanes::load;
    using lanes::storeActive;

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

    const float countF = (float) in.copies;
    Floats mainSum {}, sideSum {};
    for (int j = 0; j < in.copies; ++j)
    {
        Doubles p1 = load<Doubles> (&L.osc1Phase[j][base]);
        Doubles p2 = load<Doubles> (&L.osc2Phase[j][base]);
        const Doubles t1 = load<Doubles> (&L.osc1Step[j][base]);
        const Doubles t2 = load<Doubles> (&L.osc2Step[j][base]);

        // Oscillator 2 runs the morph backwards: a sine where oscillator 1 is a saw.
        const Floats w = needOsc2 ? classicShape (1.0 - morph, p2, t2) : Floats {};
        const Doubles fmIndex = in.fm ? 4.0 * (double) in.fmAmount * toDouble (w) : Doubles {}; // radians; read only by FM

        Floats spectralValue {};
        if (spectral)
        {
            // Sample index and fraction side by side; only the table reads go voice by voice.
            const Doubles read = wrap (in.fm ? p1 + fmIndex / osc::twoPi : p1) * (double) SpectralTable::size;
            auto index = lanes::truncate (read);
            Floats fraction = toFloat (read - lanes::toDouble (index));
            if constexpr (N == 1)
            {
                if (index >= SpectralTable::size) // a phase that rounds up to exactly 1
                {
                    index = 0;
                    fraction = 0.0f;
                }
            }
            else
            {
                const auto past = index >= SpectralTable::size;
                index = index & ~past;
                fraction = past ? Floats {} : fraction;
            }
            int indices[N];
            float fractions[N], values[N] {};
            lanes::store (indices, index);
            lanes::store (fractions, fraction);
            lanes::forEachBit (active, [&] (int i) {
                point.level = L.bandLevel[j][base + i];
                point.index = indices[i];
                point.sampleFrac = fractions[i];
                float value = readSpectralFamily (in.family, point);
                if (in.familyFade < 1.0f)
                {
                    const float previous = readSpectralFamily (in.previousFamily, point);
                    value = previous + (value - previous) * in.familyFade;
                }
                values[i] = value;
            });
            spectralValue = load<Floats> (values);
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

        storeActive (&L.osc1Phase[j][base], wrap (p1 + t1), active);
        storeActive (&L.osc2Phase[j][base], wrap (p2 + t2), active);

        mainSum += o / countF;
        if (in.copies == 3)
            sideSum += (float) (j - 1) * o * 0.25f / countF;
    }

    const Doubles sub = load<Doubles> (&L.subPhase[base]);
    const Floats out = mainSum + toFloat (sinCycles (sub)) * in.sub + load<Floats> (noise + base) * in.noise;
    storeActive (&L.subPhase[base], wrap (sub + load<Doubles> (&L.subStep[base])), active);
    lanes::store (source + base, out);
    lanes::store (side + base, sideSum);
}
struct OscillatorGroup
{
    template <int N>
    static KV_LANE_INLINE void run (int base, unsigned active, VoiceLanes& L, const OscillatorInputs& in, const float* noise, float* source,
                                    float* side) noexcept
    {
        renderGroup<N> (L, base, active, in, noise, source, side);
    }
};
} // namespace

void renderOscillatorLanes (VoiceLanes& L, uint32_t active, const OscillatorInputs& in, const float* noise, float* source,
                            float* side) noexcept
{
    lanes::runVoiceGroups<OscillatorGroup> (active, L, in, noise, source, side);
}
} // namespace kv

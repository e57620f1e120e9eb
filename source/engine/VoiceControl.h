#pragma once
// The control-rate update (every 16th sample of a voice) written once for one voice and
// for voices side by side: pitch, phase steps and band levels, comb delay, then the filter
// coefficients. Voices started together fall due together, so a chord's updates run as
// one group; the filter's tangent is a series too, so no lane calls the library. Each
// lane does the same double-precision operations in the same order as a single voice, so
// the result does not depend on how the voices are grouped.

#include "engine/FastMath.h"
#include "engine/Lanes.h"
#include "engine/Oscillators.h"
#include "engine/SpectralTable.h"
#include "engine/VoiceSample.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv
{
namespace control
{
// fast::exp2 lane by lane, for |x| < 2^31: the same reduction and series, the whole part
// taken through 32-bit lanes (the processors have no 64-bit conversion before AVX-512).
template <typename D> KV_LANE_INLINE D exp2 (D x) noexcept
{
    if constexpr (std::is_floating_point_v<D>)
        return fast::exp2 (x);
    else
    {
        constexpr int n = (int) (sizeof (D) / sizeof (double));
        using Int32 = typename lanes::Lanes<n>::Floats;
        using I = decltype (Int32 {} < Int32 {});
        using I64 = decltype (D {} < D {});
        const I whole = __builtin_convertvector(x + (x >= 0.0 ? D {} + 0.5 : D {} - 0.5), I);
        const D k = __builtin_convertvector(whole, D);
        const D r = (x - k) * 0.6931471805599453;
        const D p = fast::detail::expSeries (r);
        const I64 bits = (__builtin_convertvector(whole, I64) + 1023) << 52;
        D scale;
        __builtin_memcpy (&scale, &bits, sizeof (scale));
        return p * scale;
    }
}

// The richest spectral band level whose top harmonic stays below 0.4 of the sample rate
// (SpectralTable::bandLevel): the levels' harmonic counts fall, so the level is the number
// of levels that would alias.
template <typename D> KV_LANE_INLINE auto bandLevel (D step) noexcept
{
    if constexpr (std::is_floating_point_v<D>)
        return SpectralTable::bandLevel (step);
    else
    {
        using I64 = decltype (D {} < D {});
        I64 aliasing {};
        for (int level = 0; level < SpectralTable::levels - 1; ++level)
            aliasing -= (double) SpectralTable::harmonics[level] * step > 0.4; // true is -1
        using Floats = typename lanes::Lanes<(int) (sizeof (D) / sizeof (double))>::Floats;
        return __builtin_convertvector(aliasing, decltype (Floats {} < Floats {}));
    }
}

// sin x for |x| <= pi / 2, lane by lane.
template <typename D> KV_LANE_INLINE D sine (D x) noexcept
{
    return fast::detail::sinSeries (x);
}

template <typename D> KV_LANE_INLINE D minimum (D a, D b) noexcept
{
    return b < a ? b : a;
}

template <typename D> KV_LANE_INLINE D clamp (D x, double low, double high) noexcept
{
    return x < low ? D {} + low : (high < x ? D {} + high : x);
}

// Stores the lanes whose bits are set; a single voice is stored as it is.
template <typename V, typename S> KV_LANE_INLINE void storeDue (S* p, const V& v, unsigned bits) noexcept
{
    if constexpr (std::is_arithmetic_v<V>)
        *p = v;
    else
        lanes::storeActive (p, v, bits);
}

// Oscillator 2 interval above oscillator 1 by `osc2` mode, as a frequency ratio formed
// when the library loads; "Dual" and "FM" sit 7 cents above.
inline const double osc2Ratios[] { std::pow (2.0, 0.07 / 12.0), 2.0, std::pow (2.0, 7.0 / 12.0), std::pow (2.0, 0.07 / 12.0) };

inline constexpr double unisonSpread = 0.35; // semitones per unit of detune, each side

// Frequency and phase steps of the voices from `base` whose bits are set in `due`, from
// their pitch and zap, the inputs and each voice's bend.
template <int N, typename D> KV_LANE_INLINE D updatePitch (VoiceLanes& L, int base, unsigned due, const PitchInputs& in, D bend) noexcept
{
    using lanes::load;
    using lanes::toDouble;
    using F = typename lanes::Lanes<N>::Floats;
    const D semitones = ((toDouble (load<F> (L.pitch + base)) - 69.0) + toDouble (load<F> (L.pitchZap + base)) * (double) in.pitchEnv +
                         7.0 * (double) in.pitchMod) +
                        bend;
    const D frequency = minimum (440.0 * exp2 (semitones / 12.0), D {} + maxFrequencyRatio * in.sampleRate);
    storeDue (L.frequency + base, frequency, due);
    storeDue (L.subStep + base, frequency / (2.0 * in.sampleRate), due); // an octave below

    const double ratio = osc2Ratios[std::clamp (in.osc2, 0, 3)];
    // The unison copies sit symmetrically around the note: one power of two serves both.
    double copyRatio[3] { 1.0, 1.0, 1.0 };
    if (in.copies == 3)
    {
        copyRatio[2] = fast::exp2 ((double) in.detune * unisonSpread / 12.0);
        copyRatio[0] = 1.0 / copyRatio[2];
    }
    const D step = frequency / in.sampleRate;
    for (int j = 0; j < in.copies; ++j)
    {
        const D osc1 = minimum (step * copyRatio[j], D {} + maxPhaseStep);
        const D osc2 = minimum (osc1 * ratio, D {} + maxPhaseStep);
        storeDue (L.osc1Step[j] + base, osc1, due);
        storeDue (L.osc2Step[j] + base, osc2, due);
        storeDue (L.osc1StepInverse[j] + base, osc::stepInverse (osc1), due);
        storeDue (L.osc2StepInverse[j] + base, osc::stepInverse (osc2), due);
        storeDue (L.bandLevel[j] + base, bandLevel (osc1), due);
    }
    return frequency;
}

// The whole control-rate update of the voices from `base` whose bits are set in `due`.
struct VoiceControlGroup
{
    template <int N> static KV_LANE_INLINE void run (int base, unsigned due, VoiceBank& bank, const VoiceFrame& f) noexcept
    {
        if constexpr (N == 8)
        {
            // Four doubles fill an AVX2 register; eight would be compared one lane at a time.
            if ((due & 0x0fu) != 0)
                run<4> (base, due & 0x0fu, bank, f);
            if ((due & 0xf0u) != 0)
                run<4> (base + 4, due >> 4, bank, f);
        }
        else
            runLanes<N> (base, due, bank, f);
    }

private:
    template <int N> static KV_LANE_INLINE void runLanes (int base, unsigned due, VoiceBank& bank, const VoiceFrame& f) noexcept
    {
        using D = typename lanes::Lanes<N>::Doubles;
        using F = typename lanes::Lanes<N>::Floats;
        using lanes::load;
        using lanes::toDouble;
        auto& L = bank.lanes();

        double bends[N], accents[N];
        for (int i = 0; i < N; ++i)
        {
            const Voice& v = bank.record (base + i);
            bends[i] = (double) f.pitchBend[std::clamp (v.channel, 1, 16) - 1];
            accents[i] = (double) v.accentFlag;
        }
        const D frequency = updatePitch<N> (L, base, due, f.pitch, load<D> (bends));
        storeDue (L.combDelay + base, lanes::truncate (clamp (f.sampleRate / frequency, 2.0, 2046.0)), due);

        const D octaves =
            ((f.toneOctaves + load<D> (accents) * f.accentOctaves) + toDouble (load<F> (L.filterEnvValue + base)) * f.envelopeOctaves) +
            f.modOctaves;
        const D cutoff = clamp ((double) f.cutoffSmooth * exp2 (octaves), 25.0, 0.4 * f.sampleRate);
        constexpr double pi = 3.141592653589793;
        const D angle = pi * cutoff / f.sampleRate; // at most 0.4 pi
        const F g = lanes::toFloat (sine (angle) / sine (pi / 2.0 - angle));
        const D gd = toDouble (g);
        storeDue (L.filterG + base, g, due);
        storeDue (L.filterH + base, lanes::toFloat (1.0 / (1.0 + gd * (gd + (double) f.damping))), due);
    }
};
} // namespace control
} // namespace kv

#pragma GCC diagnostic pop

#pragma once
// What the kernels of the voice's last stages run (engine/VoiceFinishKernels.h): filter,
// comb, drive and pan of a group of voices side by side in one pass. Included only by the
// files that build the kernels, one file per drive shape.

#include "engine/Drive.h"
#include "engine/Lanes.h"
#include "engine/Tanh.h"
#include "engine/VoiceFilterLanes.h"
#include "engine/VoiceFinishKernels.h"
#include "engine/VoicePan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <immintrin.h> // declares the gather builtins for code built for AVX2
#include <utility>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi" // vectors only pass between always-inlined functions (see engine/Lanes.h)

// Hidden, as engine/VoiceFinishKernels.h says.
#pragma GCC visibility push(hidden)

namespace kv::finish
{
// The drive shapes side by side: the same operations as shapeDrive, lane by lane. The
// shape is a setting, so each has a kernel of its own.
template <int Shape, typename F> KV_LANE_INLINE F driveLanes (F y) noexcept
{
    if constexpr (Shape == (int) DriveShape::hard)
        return y < -1.0f ? F {} - 1.0f : (1.0f < y ? F {} + 1.0f : y);
    else if constexpr (Shape == (int) DriveShape::fold)
    {
        for (int i = 0; i < (int) (sizeof (F) / sizeof (float)); ++i)
            lanes::set (y, i, shapeDrive (lanes::get (y, i), Shape));
        return y;
    }
    else
        return tanhLanes (y);
}

// Filter, comb, drive and pan of the N voices from `base` (sixteen run as two groups of
// eight), in one pass: the filtered values stay in registers. Each sounding voice's share
// is added into sum[0] (left) and sum[1] (right) in voice order. Only the voices whose bit
// is set in `active` keep their filter states and, with `Comb` (an amount above 0), touch
// their comb rings; `avx2`: built for AVX2, the ring reads gathered.
template <int Filter, bool Comb, int Shape> struct FinishGroup
{
    template <int N, bool avx2 = false>
    static KV_LANE_INLINE void run (int base, unsigned active, VoiceBank& bank, const VoiceFrame& f, const float* main, const float* side,
                                    const float* gain, float* sum) noexcept
    {
        if constexpr (N == 16)
        {
            group<8, avx2> (base, active, bank, f, main, side, gain, sum);
            group<8, avx2> (base + 8, active >> 8, bank, f, main, side, gain, sum);
        }
        else
            group<N, avx2> (base, active, bank, f, main, side, gain, sum);
    }

    template <int N, bool avx2>
    static KV_LANE_INLINE void group (int base, unsigned active, VoiceBank& bank, const VoiceFrame& f, const float* main, const float* side,
                                      const float* gain, float* sum) noexcept
    {
        using Floats = typename lanes::Lanes<N>::Floats;
        using Ints = lanes::IntsFor<Floats>;
        using lanes::get;
        using lanes::load;
        constexpr int ringMask = Voice::combLength - 1;

        Floats y = load<Floats> (main + base);
        Floats s = load<Floats> (side + base);
        filter::FilterGroup<Filter>::apply (base, active, bank.lanes(), y, s, f.filterSettings.saturationGain, f.damping);
        if constexpr (Comb)
        {
            // Each voice's echo from its own ring (the rings lie one after another), the
            // positions formed side by side; the feedback is shaped side by side too. Idle
            // voices of the group put back the value they read, so their rings stay as
            // they are and every lane stores without a test. Positions are never negative:
            // taken as unsigned they index without a sign extension.
            float* rings = bank.comb (base);
            auto& L = bank.lanes();
            const Ints ringStart = lanes::laneIndex<Ints>() * Voice::combLength;
            const Ints write = load<Ints> (&L.combWrite[base]);
            const Ints read = ((write - load<Ints> (&L.combDelay[base])) & ringMask) + ringStart;
            Floats z;
            if constexpr (avx2 && N == 8)
                z = __builtin_ia32_gathersiv8sf (Floats {}, rings, read, (Floats) (Ints {} - 1), 4);
            else if constexpr (avx2 && N == 4)
                z = __builtin_ia32_gathersiv4sf (Floats {}, rings, read, (Floats) (Ints {} - 1), 4);
            else
                for (int i = 0; i < N; ++i)
                    lanes::set (z, i, rings[(unsigned) get (read, i)]);
            const auto on = lanes::activeLanes<Ints> (active);
            const Ints at = on ? write + ringStart : read;
            const Floats fed = on ? tanhLanes (0.62f * z + y) : z;
#pragma GCC unroll 8
            for (int i = 0; i < N; ++i)
                rings[(unsigned) get (at, i)] = get (fed, i);
            lanes::storeActive (&L.combWrite[base], (write + 1) & ringMask, active);
            y = y + f.comb * z;
        }
        y = driveLanes<Shape> (y * f.driveGain);

        // Pan; the side signal widens the unison copies.
        Floats l, r;
        panLanes (y, s, load<Floats> (gain + base), f.panSum, l, r);
        if constexpr (N > 1)
        {
            // Idle voices add -0, which changes no sum, whatever their lanes hold.
            const auto on = lanes::activeLanes<Ints> (active);
            const Floats nothing = (Floats) (Ints {} + INT32_MIN);
            l = on ? l : nothing;
            r = on ? r : nothing;
        }
        addInVoiceOrder (l, r, sum);
    }
};

template <int Filter, bool Comb, int Shape>
void finishShaped (VoiceBank& bank, uint32_t active, const VoiceFrame& f, const float* main, const float* side, const float* gain,
                   float* sum) noexcept
{
    // The comb's ring reads gather in the AVX2 build, which a clone cannot hold.
    if constexpr (Comb)
        lanes::runVoiceGroupsWithAvx2<FinishGroup<Filter, Comb, Shape>> (active, bank, f, main, side, gain, sum);
    else
        lanes::runVoiceGroupsInOneCall<FinishGroup<Filter, Comb, Shape>> (active, bank, f, main, side, gain, sum);
}

// The kernels of drive shape `Shape`, every filter setting with and without the comb: a
// file that instantiates this class builds them.
template <int Shape> struct KernelsOfShape
{
    template <std::size_t... K> static constexpr auto table (std::index_sequence<K...>) noexcept
    {
        return std::array<Kernel, sizeof...(K)> { &finishShaped<(int) K / 2, K % 2 == 1, Shape>... };
    }

    static const std::array<Kernel, filter::numShapes * 2> kernels;
};

template <int Shape>
const std::array<Kernel, filter::numShapes * 2> KernelsOfShape<Shape>::kernels = table (std::make_index_sequence<filter::numShapes * 2>());
} // namespace kv::finish

#pragma GCC visibility pop

#pragma GCC diagnostic pop

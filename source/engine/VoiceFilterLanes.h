#pragma once
// The voice filter's group kernel: what each filter setting runs, on the N voices of a
// group side by side, written once for one voice (float) and for vectors (engine/Lanes.h).
// Inlined into the kernels that run it together with the stages after it
// (engine/VoiceSample.cpp).

#include "engine/Lanes.h"
#include "engine/StateVariableFilter.h"
#include "engine/Tanh.h"
#include "engine/VoiceBank.h"
#include "engine/VoiceFilter.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi" // inlined: no vector crosses a call

namespace kv::filter
{
enum class Response
{
    low,
    band,
    high
};

// What one filter setting runs: the response taken from each stage, one or two stages,
// whether the side signal gets its own stages and whether the first stage's lowpass is
// saturated before the second.
struct FilterShape
{
    Response response;
    int stages;
    bool filtersSide;
    bool saturated;
};

// `filterSelect` 1..6 (LP 12, LP 24, HP 12, HP 24, BP 12, BP 24), then the legacy modes
// (LP 12, "Acid 24", Bandpass), which leave the side signal dry.
inline constexpr FilterShape shapes[] {
    { Response::low, 1, true, false },  { Response::low, 2, true, false },  { Response::high, 1, true, false },
    { Response::high, 2, true, false }, { Response::band, 1, true, false }, { Response::band, 2, true, false },
    { Response::low, 1, false, false }, { Response::low, 2, false, true },  { Response::band, 1, false, false },
};
inline constexpr int firstLegacyShape = 6;

inline int shapeIndex (const FilterSettings& s) noexcept
{
    const int select = std::clamp (s.filterSelect, 0, 6);
    if (select > 0)
        return select - 1;
    return firstLegacyShape + (s.filterMode == 1 || s.filterMode == 2 ? s.filterMode : 0);
}

template <Response R, typename T> KV_LANE_INLINE T pick (const SvfLaneOutputs<T>& o) noexcept
{
    if constexpr (R == Response::band)
        return o.band;
    else if constexpr (R == Response::high)
        return o.high;
    else
        return o.low;
}

// The stages of one path, their integrator states held in registers for the sample.
template <typename T, int Stages> struct PathState
{
    T ic[Stages][2];

    KV_LANE_INLINE void load (const float (&lanes)[2][2][VoiceLanes::size], int base) noexcept
    {
        for (int stage = 0; stage < Stages; ++stage)
            for (int n = 0; n < 2; ++n)
                ic[stage][n] = lanes::load<T> (&lanes[stage][n][base]);
    }

    // The lanes that are `on` keep the new states, the others what `before` loaded (for
    // one voice, the new states): a blend in registers, not a second load.
    template <typename On>
    KV_LANE_INLINE void store (float (&lanes)[2][2][VoiceLanes::size], int base, const PathState& before, On on) const noexcept
    {
        for (int stage = 0; stage < Stages; ++stage)
            for (int n = 0; n < 2; ++n)
            {
                if constexpr (std::is_arithmetic_v<T>)
                    lanes::store (&lanes[stage][n][base], ic[stage][n]);
                else
                    lanes::store (&lanes[stage][n][base], on ? ic[stage][n] : before.ic[stage][n]);
            }
    }

    // True in the lanes whose states are not all exactly zero.
    KV_LANE_INLINE auto moving() const noexcept
    {
        auto m = (ic[0][0] != 0.0f) | (ic[0][1] != 0.0f);
        if constexpr (Stages == 2)
            m = m | (ic[1][0] != 0.0f) | (ic[1][1] != 0.0f);
        return m;
    }
};

template <int Shape> struct FilterGroup
{
    static constexpr FilterShape shape = shapes[Shape];

    template <typename T, int Stages>
    static KV_LANE_INLINE T runPath (PathState<T, Stages>& st, T x, T g, T h, float k, float saturationGain) noexcept
    {
        T y = pick<shape.response> (svfTickLanes (st.ic[0][0], st.ic[0][1], x, g, h, k));
        if constexpr (shape.saturated)
            y = tanhLanes (y * saturationGain);
        if constexpr (Stages == 2)
            y = pick<shape.response> (svfTickLanes (st.ic[1][0], st.ic[1][1], y, g, h, k));
        return y;
    }

    // The voices from `base` (as many as Floats holds), their sources `y` and side signals
    // `s` filtered in registers; only those whose bit is set in `active` keep their new state.
    template <typename Floats>
    static KV_LANE_INLINE void apply (int base, unsigned active, VoiceLanes& L, Floats& y, Floats& s, float saturationGain,
                                      float k) noexcept
    {
        using lanes::load;

        const Floats g = load<Floats> (&L.filterG[base]);
        const Floats h = load<Floats> (&L.filterH[base]);
        const auto on = lanes::activeLanes<Floats> (active);
        PathState<Floats, shape.stages> mainState;
        mainState.load (L.filterMain, base);
        const auto mainBefore = mainState;
        y = runPath (mainState, y, g, h, k, saturationGain);
        mainState.store (L.filterMain, base, mainBefore, on);

        if constexpr (shape.filtersSide)
        {
            // A silent side path at rest stays exactly silent: skip its stages while every
            // sounding voice of the group is at rest (running them would leave them at exactly 0).
            PathState<Floats, shape.stages> sideState;
            sideState.load (L.filterSide, base);
            if (lanes::anyTrue ((s != 0.0f) & on) || lanes::anyTrue (sideState.moving() & on))
            {
                const auto sideBefore = sideState;
                s = runPath (sideState, s, g, h, k, saturationGain);
                sideState.store (L.filterSide, base, sideBefore, on);
            }
        }
    }
};

inline constexpr int numShapes = (int) std::size (shapes);
} // namespace kv::filter

#pragma GCC diagnostic pop

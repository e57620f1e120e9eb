#include "engine/VoiceFilter.h"

#include "engine/Tanh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

// Vectors only pass between always-inlined functions here (see engine/Lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv
{
namespace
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
constexpr FilterShape shapes[] {
    { Response::low, 1, true, false },  { Response::low, 2, true, false },  { Response::high, 1, true, false },
    { Response::high, 2, true, false }, { Response::band, 1, true, false }, { Response::band, 2, true, false },
    { Response::low, 1, false, false }, { Response::low, 2, false, true },  { Response::band, 1, false, false },
};
constexpr int firstLegacyShape = 6;

int shapeIndex (const FilterSettings& s) noexcept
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

    // The N voices from `base`; only those whose bit is set in `active` keep their new state.
    template <int N>
    static KV_LANE_INLINE void run (int base, unsigned active, VoiceLanes& L, float* main, float* side, float saturationGain,
                                    float k) noexcept
    {
        using Floats = typename lanes::Lanes<N>::Floats;
        using lanes::load;

        const Floats g = load<Floats> (&L.filterG[base]);
        const Floats h = load<Floats> (&L.filterH[base]);
        const auto on = lanes::activeLanes<Floats> (active);
        PathState<Floats, shape.stages> mainState;
        mainState.load (L.filterMain, base);
        const auto mainBefore = mainState;
        lanes::store (main + base, runPath (mainState, load<Floats> (main + base), g, h, k, saturationGain));
        mainState.store (L.filterMain, base, mainBefore, on);

        if constexpr (shape.filtersSide)
        {
            // A silent side path at rest stays exactly silent: skip its stages while every
            // sounding voice of the group is at rest (running them would leave them at exactly 0).
            PathState<Floats, shape.stages> sideState;
            sideState.load (L.filterSide, base);
            const Floats x = load<Floats> (side + base);
            if (lanes::anyTrue ((x != 0.0f) & on) || lanes::anyTrue (sideState.moving() & on))
            {
                const auto sideBefore = sideState;
                lanes::store (side + base, runPath (sideState, x, g, h, k, saturationGain));
                sideState.store (L.filterSide, base, sideBefore, on);
            }
        }
    }
};

template <int Shape>
void filterShaped (VoiceLanes& L, uint32_t active, float* main, float* side, float saturationGain, float damping) noexcept
{
    lanes::runVoiceGroupsInOneCall<FilterGroup<Shape>> (active, L, main, side, saturationGain, damping);
}

template <std::size_t... Shape> constexpr auto shapeKernels (std::index_sequence<Shape...>) noexcept
{
    return std::array { &filterShaped<(int) Shape>... };
}

constexpr auto kernels = shapeKernels (std::make_index_sequence<std::size (shapes)>());
} // namespace

void filterVoiceLanes (VoiceLanes& L, uint32_t active, float* main, float* side, const FilterSettings& s, float damping) noexcept
{
    kernels[(size_t) shapeIndex (s)](L, active, main, side, s.saturationGain, damping);
}
} // namespace kv

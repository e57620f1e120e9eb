#include "engine/VoiceFilter.h"

#include "engine/Tanh.h"

#include <algorithm>
#include <cmath>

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

struct FilterRoute
{
    Response response;
    int stages;
};

// By `filterSelect` 1..6: LP 12, LP 24, HP 12, HP 24, BP 12, BP 24.
constexpr FilterRoute routes[] {
    { Response::low, 1 }, { Response::low, 2 }, { Response::high, 1 }, { Response::high, 2 }, { Response::band, 1 }, { Response::band, 2 },
};

template <typename T> KV_LANE_INLINE T pick (const SvfLaneOutputs<T>& o, Response r) noexcept
{
    switch (r)
    {
        case Response::band:
            return o.band;
        case Response::high:
            return o.high;
        default:
            return o.low;
    }
}

template <typename T> struct StageStates
{
    T ic[2][2]; // [stage][integrator]
};

template <typename T> KV_LANE_INLINE T runStages (StageStates<T>& st, T x, T g, T h, float k, const FilterRoute& route) noexcept
{
    T y = pick (svfTickLanes (st.ic[0][0], st.ic[0][1], x, g, h, k), route.response);
    if (route.stages == 2)
        y = pick (svfTickLanes (st.ic[1][0], st.ic[1][1], y, g, h, k), route.response);
    return y;
}

template <typename T> KV_LANE_INLINE void loadStages (StageStates<T>& st, float (&lanes)[2][2][VoiceLanes::size], int base) noexcept
{
    for (int stage = 0; stage < 2; ++stage)
        for (int n = 0; n < 2; ++n)
            st.ic[stage][n] = lanes::load<T> (&lanes[stage][n][base]);
}

template <typename T>
KV_LANE_INLINE void storeStages (const StageStates<T>& st, float (&lanes)[2][2][VoiceLanes::size], int base, unsigned active) noexcept
{
    for (int stage = 0; stage < 2; ++stage)
        for (int n = 0; n < 2; ++n)
            lanes::storeActive (&lanes[stage][n][base], st.ic[stage][n], active);
}

// The N voices from `base`; only those whose bit is set in `active` keep their new state.
struct FilterGroup
{
    template <int N>
    static KV_LANE_INLINE void run (int base, unsigned active, VoiceLanes& L, float* main, float* side, const FilterSettings& s,
                                    float k) noexcept
    {
        using Floats = typename lanes::Lanes<N>::Floats;
        using lanes::get;
        using lanes::load;
        using lanes::set;

        const Floats g = load<Floats> (&L.filterG[base]);
        const Floats h = load<Floats> (&L.filterH[base]);
        const Floats x = load<Floats> (main + base);
        StageStates<Floats> mainState, sideState;
        loadStages (mainState, L.filterMain, base);

        const int select = std::clamp (s.filterSelect, 0, 6);
        Floats y;
        if (select == 0)
        {
            // The legacy modes; the side signal stays unfiltered.
            switch (s.filterMode)
            {
                case 1: // "Acid 24": saturated between the stages; the second is the 24 dB stage
                {
                    Floats low = svfTickLanes (mainState.ic[0][0], mainState.ic[0][1], x, g, h, k).low;
                    for (int i = 0; i < N; ++i)
                        set (low, i, tanhFast (get (low, i) * s.saturationGain));
                    y = svfTickLanes (mainState.ic[1][0], mainState.ic[1][1], low, g, h, k).low;
                    break;
                }
                case 2:
                    y = svfTickLanes (mainState.ic[0][0], mainState.ic[0][1], x, g, h, k).band;
                    break;
                default:
                    y = svfTickLanes (mainState.ic[0][0], mainState.ic[0][1], x, g, h, k).low;
                    break;
            }
        }
        else
        {
            const auto& route = routes[select - 1];
            y = runStages (mainState, x, g, h, k, route);

            // A silent side path at rest stays exactly silent: skip its stages while every
            // sounding voice of the group is at rest (running them would leave them at exactly 0).
            bool sideAtRest = true;
            lanes::forEachBit (active, [&] (int i) {
                for (int stage = 0; stage < 2; ++stage)
                    for (int n = 0; n < 2; ++n)
                        sideAtRest = sideAtRest && L.filterSide[stage][n][base + i] == 0.0f;
                sideAtRest = sideAtRest && side[base + i] == 0.0f;
            });
            if (! sideAtRest)
            {
                loadStages (sideState, L.filterSide, base);
                lanes::store (side + base, runStages (sideState, load<Floats> (side + base), g, h, k, route));
                storeStages (sideState, L.filterSide, base, active);
            }
        }

        lanes::store (main + base, y);
        storeStages (mainState, L.filterMain, base, active);
    }
};

} // namespace

void filterVoiceLanes (VoiceLanes& L, uint32_t active, float* main, float* side, const FilterSettings& s, float damping) noexcept
{
    lanes::runVoiceGroups<FilterGroup> (active, L, main, side, s, damping);
}
} // namespace kv

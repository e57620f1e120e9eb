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

// One group of up to N voices; lanes past `count` carry harmless copies of lane 0.
template <int N>
KV_LANE_INLINE void filterGroup (Voice* const* voices, int count, float* main, float* side, const FilterSettings& s, float k) noexcept
{
    using Floats = typename lanes::Lanes<N>::Floats;
    using lanes::get;
    using lanes::set;

    Floats g, h, x, sx;
    StageStates<Floats> mainState, sideState;
    bool sideAtRest = true;
    for (int i = 0; i < N; ++i)
    {
        const int from = i < count ? i : 0;
        const Voice& v = *voices[from];
        set (g, i, v.filterG);
        set (h, i, v.filterH);
        set (x, i, main[from]);
        for (int stage = 0; stage < 2; ++stage)
            for (int n = 0; n < 2; ++n)
                set (mainState.ic[stage][n], i, v.filterMain[stage][n]);
    }

    const int select = std::clamp (s.filterSelect, 0, 6);
    Floats y;
    bool sideFiltered = false;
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
        for (int i = 0; i < N; ++i)
        {
            const int from = i < count ? i : 0;
            const Voice& v = *voices[from];
            set (sx, i, side[from]);
            for (int stage = 0; stage < 2; ++stage)
                for (int n = 0; n < 2; ++n)
                {
                    set (sideState.ic[stage][n], i, v.filterSide[stage][n]);
                    sideAtRest = sideAtRest && v.filterSide[stage][n] == 0.0f;
                }
            sideAtRest = sideAtRest && side[from] == 0.0f;
        }
        // A silent side path at rest stays exactly silent: skip its stages while every
        // voice of the group is at rest (running them would leave them at exactly 0).
        if (! sideAtRest)
        {
            sx = runStages (sideState, sx, g, h, k, route);
            sideFiltered = true;
        }
    }

    for (int i = 0; i < count; ++i)
    {
        Voice& v = *voices[i];
        main[i] = get (y, i);
        for (int stage = 0; stage < 2; ++stage)
            for (int n = 0; n < 2; ++n)
                v.filterMain[stage][n] = get (mainState.ic[stage][n], i);
        if (sideFiltered)
        {
            side[i] = get (sx, i);
            for (int stage = 0; stage < 2; ++stage)
                for (int n = 0; n < 2; ++n)
                    v.filterSide[stage][n] = get (sideState.ic[stage][n], i);
        }
    }
}

KV_LANE_CLONES void filterEight (Voice* const* voices, int count, float* main, float* side, const FilterSettings& s, float k) noexcept
{
    filterGroup<8> (voices, count, main, side, s, k);
}

KV_LANE_CLONES void filterFour (Voice* const* voices, int count, float* main, float* side, const FilterSettings& s, float k) noexcept
{
    filterGroup<4> (voices, count, main, side, s, k);
}
} // namespace

void filterVoiceLanes (Voice* const* voices, int count, float* main, float* side, const FilterSettings& s, float damping) noexcept
{
    if (count == 1) // one voice on its own, without the group loop
    {
        filterGroup<1> (voices, 1, main, side, s, damping);
        return;
    }
    lanes::forEachGroup (count, [&] (int first, int size, int width) {
        if (width == 1)
            filterGroup<1> (voices + first, size, main + first, side + first, s, damping);
        else if (width == 4)
            filterFour (voices + first, size, main + first, side + first, s, damping);
        else
            filterEight (voices + first, size, main + first, side + first, s, damping);
    });
}
} // namespace kv

/*
 * Runs one sample of a voice through its filter. A filterSelect of 0 takes a legacy path on the
 * main signal only. Values 1..6 pick a response and one or two state-variable stages from the
 * route table, and that same route is applied to both the main and the unison side signal. Each
 * path keeps its own pair of integrator states per stage inside the voice, and all stages share
 * the coefficients passed in.
 */
#include "refengine/VoiceFilter.h"

#include "refengine/Tanh.h"

#include <algorithm>
#include <cmath>

namespace kvref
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
    { Response::low, 1 }, { Response::low, 2 },  { Response::high, 1 },
    { Response::high, 2 }, { Response::band, 1 }, { Response::band, 2 },
};

float pick (const SvfOutputs& o, Response r) noexcept
{
    switch (r)
    {
        case Response::band: return o.band;
        case Response::high: return o.high;
        default: return o.low;
    }
}

// A two-stage route chains the same response twice, turning 12 dB into 24 dB. A one-stage route
// leaves the second stage's state untouched.
float runStages (float state[2][2], float x, const SvfCoefficients& c, const FilterRoute& route) noexcept
{
    float y = pick (svfTick (state[0], x, c), route.response);
    if (route.stages == 2)
        y = pick (svfTick (state[1], y, c), route.response);
    return y;
}

float legacyFilter (Voice& v, float x, const SvfCoefficients& c, const FilterSettings& s) noexcept
{
    switch (s.filterMode)
    {
        case 1: // "Acid 24": saturated between the stages; the second is the 24 dB stage
        {
            const float low = svfTick (v.filterMain[0], x, c).low;
            return svfTick (v.filterMain[1], tanhFast (low * s.saturationGain), c).low;
        }
        case 2: return svfTick (v.filterMain[0], x, c).band;
        default: return svfTick (v.filterMain[0], x, c).low;
    }
}
} // namespace

void filterVoice (Voice& v, float& main, float& side, const SvfCoefficients& c, const FilterSettings& s) noexcept
{
    const int select = std::clamp (s.filterSelect, 0, 6);
    if (select == 0)
    {
        main = legacyFilter (v, main, c, s); // the side signal stays unfiltered
        return;
    }
    // After the clamp, select is 1..6 here, so select - 1 indexes the six routes. For example,
    // select 4 gives the high response with two stages, and values above 6 act as 6.
    const auto& route = routes[select - 1];
    main = runStages (v.filterMain, main, c, route);
    // A silent side path at rest stays exactly silent: skip its stages.
    const bool sideAtRest = side == 0.0f && v.filterSide[0][0] == 0.0f && v.filterSide[0][1] == 0.0f
                         && v.filterSide[1][0] == 0.0f && v.filterSide[1][1] == 0.0f;
    if (! sideAtRest)
        side = runStages (v.filterSide, side, c, route);
}
} // namespace kvref

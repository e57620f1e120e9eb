/*
 * Builds at compile time one kernel per filter shape, each running FilterGroup over the active
 * voice groups. `filterVoiceLanes` picks a kernel by the settings' shape index.
 */
#include "engine/VoiceFilter.h"

#include "engine/VoiceFilterLanes.h"

#include <array>
#include <utility>

// Vectors only pass between always-inlined functions here (see engine/Lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv
{
namespace
{
using filter::FilterGroup;

template <int Shape>
void filterShaped (VoiceLanes& L, uint32_t active, float* main, float* side, float saturationGain, float damping) noexcept
{
    lanes::runVoiceGroupsInOneCall<FilterGroup<Shape>> (active, L, main, side, saturationGain, damping);
}

template <std::size_t... Shape> constexpr auto shapeKernels (std::index_sequence<Shape...>) noexcept
{
    return std::array { &filterShaped<(int) Shape>... };
}

// Indexed by shapeIndex, whose results run from 0 to numShapes - 1.
constexpr auto kernels = shapeKernels (std::make_index_sequence<filter::numShapes>());
} // namespace

void filterVoiceLanes (VoiceLanes& L, uint32_t active, float* main, float* side, const FilterSettings& s, float damping) noexcept
{
    // The kernel is chosen once per call, not per voice, so every voice in this call runs the same
    // shape.
    kernels[(size_t) filter::shapeIndex (s)](L, active, main, side, s.saturationGain, damping);
}
} // namespace kv

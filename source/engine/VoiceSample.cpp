/*
 * Builds the table of last-stage kernels, picks one entry per frame and dispatches each sample
 * through it; the single-voice entries run the lane code as a one-lane group. selectVoiceStages
 * must run whenever the filter, comb or drive setting changes, since filterAndFinishVoiceLanes
 * only indexes the stored choice.
 */
#include "engine/VoiceSample.h"

#include "engine/Drive.h"
#include "engine/FastMath.h"
#include "engine/OscillatorLanes.h"
#include "engine/Oscillators.h"
#include "engine/SpectralTable.h"
#include "engine/VoiceControl.h"
#include "engine/VoiceFilterLanes.h"
#include "engine/VoiceFinishKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

// Vectors only pass between always-inlined functions here (see engine/Lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv
{
void updateVoiceControl (VoiceBank& bank, int i, const VoiceFrame& f) noexcept
{
    control::VoiceControlGroup::run<1> (i, 1u, bank, f);
}

namespace
{
using finish::finishShaped;
using finish::kernelIndex;
using finish::numDriveShapes;

// The kernels are built in the files of their drive shapes (engine/VoiceFinishKernels.h).
template <std::size_t... K> constexpr auto finishKernelTable (std::index_sequence<K...>) noexcept
{
    // Index K splits as kernelIndex lays it out: filter shape K / 6, comb on when K / 3 is odd,
    // drive shape K % 3; K = 7 gives filter 1, comb off, drive 1.
    return std::array<finish::Kernel, sizeof...(K)> {
        &finishShaped<(int) K / (2 * numDriveShapes), (K / numDriveShapes) % 2 == 1, (int) K % numDriveShapes>...
    };
}

static_assert (kernelIndex (filter::firstLegacyShape, false, 0) == VoiceFrame {}.stagesKernel, "a frame's default settings");

constexpr auto finishKernels = finishKernelTable (std::make_index_sequence<filter::numShapes * 2 * numDriveShapes>());
} // namespace

void selectVoiceStages (VoiceFrame& f) noexcept
{
    // Any mode other than hard and fold shapes softly.
    const int shape = f.driveMode == (int) DriveShape::hard || f.driveMode == (int) DriveShape::fold ? f.driveMode : 0;
    // The comb kernel is chosen only for an amount above 0, so a zero amount never touches the
    // rings.
    f.stagesKernel = kernelIndex (filter::shapeIndex (f.filterSettings), f.comb > 0.0f, shape);
}

void filterAndFinishVoiceLanes (VoiceBank& bank, uint32_t active, const VoiceFrame& f, const float* main, const float* side,
                                const float* gain, float* sum) noexcept
{
    finishKernels[(size_t) f.stagesKernel](bank, active, f, main, side, gain, sum);
}

void renderVoiceSample (VoiceBank& bank, int i, const VoiceFrame& f, uint32_t& randomState, float& sumL, float& sumR) noexcept
{
    renderOneVoice (bank, i, f, randomState, sumL, sumR, [] {}); // the frame is whole
}
} // namespace kv

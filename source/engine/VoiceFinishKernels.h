#pragma once
// The kernels of the voice's last stages (filter, comb, drive, pan), one per setting, as
// filterAndFinishVoiceLanes picks them. Each drive shape's kernels are built in a file of
// their own (engine/VoiceFinishSoft.cpp, VoiceFinishHard.cpp, VoiceFinishFold.cpp), so the
// compiler builds them side by side; engine/VoiceFinishLanes.h holds what they run.

#include "engine/VoiceBank.h"
#include "engine/VoiceSample.h"

#include <cstdint>

// Hidden: the kernels and their builds' pointers are reached from inside the library's
// users only, so the code addresses them directly, not through the global offset table.
#pragma GCC visibility push(hidden)

namespace kv::finish
{
// Filter `Filter` (filter::shapes), the comb on or off and drive shape `Shape`, on the
// voices whose bits are set in `active`.
template <int Filter, bool Comb, int Shape>
void finishShaped (VoiceBank& bank, uint32_t active, const VoiceFrame& f, const float* main, const float* side, const float* gain,
                   float* sum) noexcept;

using Kernel = void (*) (VoiceBank&, uint32_t, const VoiceFrame&, const float*, const float*, const float*, float*) noexcept;

// By filter shape, then comb on / off, then drive shape (soft, hard, fold).
inline constexpr int numDriveShapes = 3;
constexpr int kernelIndex (int filterShape, bool comb, int driveShape) noexcept
{
    return (filterShape * 2 + (comb ? 1 : 0)) * numDriveShapes + driveShape;
}
} // namespace kv::finish

#pragma GCC visibility pop

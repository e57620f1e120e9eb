#pragma once
// The category filters' ids, shared by the frame's category box and the preset browser's:
// 1 lists every sound, 2 + c lists category c (the bank's ten sounds c * 10 ... c * 10 + 9).
// Plain C++ so the browser's search rules can use them without a window.

#include "sounds/PresetNames.h"

namespace frame
{
inline constexpr int allSoundsId = 1;
inline constexpr int soundsPerCategory = kv::presetsPerCategory;
inline constexpr int categoryIdOf (int program)
{
    return program / soundsPerCategory + 2;
}
// Whether a filter with this id lists the program.
inline constexpr bool inCategory (int categoryId, int program)
{
    return categoryId == allSoundsId || categoryId == categoryIdOf (program);
}
} // namespace frame

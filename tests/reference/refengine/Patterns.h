#pragma once
// kv::patterns: the eight 16-step figures of the pattern sequencer, in the order of
// the `arpPattern` choices. Offsets are semitones above the root key; `rest` marks a
// silent step. Bit k of a mask belongs to step k (0-based). Shared by the sequencer
// and the MIDI export, so it is plain constant data.

#include <array>
#include <cstdint>

namespace kvref
{
struct Pattern
{
    static constexpr int length = 16;
    static constexpr int rest = -128;

    const char* name;
    std::array<int, length> steps;
    uint16_t accentMask;
    uint16_t slideMask;

    bool accented (int step) const noexcept { return ((accentMask >> (step & 15)) & 1u) != 0; }
    bool slides (int step) const noexcept { return ((slideMask >> (step & 15)) & 1u) != 0; }
};

inline constexpr int numPatterns = 8;
extern const std::array<Pattern, numPatterns> patterns;
} // namespace kvref

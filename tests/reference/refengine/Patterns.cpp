/*
 * Holds the constant table of eight named patterns. Each row gives sixteen semitone offsets above
 * the root key, then the accent mask and the slide mask, where bit k of each mask belongs to step
 * k.
 */
#include "refengine/Patterns.h"

namespace kvref
{
namespace
{
// A short alias that keeps rests aligned with the numeric steps in each row.
constexpr int R = Pattern::rest;
}

const std::array<Pattern, numPatterns> patterns { {
    { "Acid Coil", { 0, 0, 12, 0, 7, 0, 3, 0, 0, 12, 10, 7, 0, 3, 7, 12 }, 0x1125, 0x2248 },
    { "Goa Minor", { 0, 7, 12, 15, 14, 12, 7, 3, 0, 3, 7, 10, 12, 10, 7, 3 }, 0x1111, 0x2084 },
    { "Forest Gaps", { 0, R, 7, 0, 12, R, 3, 7, 0, 10, R, 7, 3, 0, R, 12 }, 0x1215, 0x0840 },
    { "Lotus Rise", { 0, 3, 7, 12, 15, 19, 24, 19, 15, 12, 10, 7, 3, 7, 10, 12 }, 0x4141, 0x2222 },
    { "Rubber Steps", { 0, 0, R, 12, 0, 7, 0, R, 3, 0, 10, 0, 7, R, 12, 0 }, 0x0509, 0x0448 },
    { "Eastern Spiral", { 0, 1, 7, 12, 13, 12, 7, 1, 0, 1, 4, 7, 12, 7, 4, 1 }, 0x1111, 0x2082 },
    { "Triplet Pulse", { 0, 7, 12, 0, 3, 7, 0, 10, 12, 0, 7, 3, 0, 12, 7, R }, 0x1249, 0x2492 },
    { "Night Circuit", { 0, R, 12, 7, 0, 3, R, 10, 7, 0, 12, R, 3, 7, 10, 0 }, 0x4115, 0x1248 },
} };
} // namespace kvref

#pragma once
// The Melody Lab's fixed vocabularies: scales, harmony voicings and degree
// progressions, each row in the order of its choice list.

#include <array>
#include <cstddef>

namespace kv
{
struct MelodyScale
{
    const char* name;
    std::array<int, 8> intervals; // semitones above the root; only the first `size` are used
    int size;
};

// One upper voice of a harmony: the scale degree above the step's degree, plus a
// fixed semitone shift (used only by "Octaves", which adds 12 to the root note).
struct HarmonyVoice
{
    int degrees;
    int semitones;
};

struct MelodyHarmony
{
    const char* name;
    std::array<HarmonyVoice, 3> upper; // only the first `count - 1` are used
    int count;                         // notes in the chord, root included
};

struct MelodyProgression
{
    const char* name;
    std::array<int, 4> roots; // scale degree anchoring each quarter of the phrase
};

inline constexpr int numMelodyScales = 12;
inline constexpr int numMelodyHarmonies = 8;
inline constexpr int numMelodyProgressions = 5;
inline constexpr int numMelodyStyles = 4;

extern const std::array<MelodyScale, numMelodyScales> melodyScales;
extern const std::array<MelodyHarmony, numMelodyHarmonies> melodyHarmonies;
extern const std::array<MelodyProgression, numMelodyProgressions> melodyProgressions;

// Display names of the other settings, in value order.
extern const std::array<const char*, 12> melodyKeyNames;
extern const std::array<const char*, 3> melodyOctaveNames;
extern const std::array<const char*, numMelodyStyles> melodyStyleNames;
} // namespace kv

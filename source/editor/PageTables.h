/*
 * Describes the five parameter pages as compile-time tables. Each id is mapped to a value index
 * through kv::paramIndex by p. tableOf turns an editor page into its table, or null for the two
 * pages without one. The layout code reads groups[j][k] and skips negative slots. The two
 * static_asserts at the end check during the build that no page repeats a parameter within itself,
 * and that the pages together with the framed list cover every parameter.
 */
#pragma once
// The five parameter pages as constant tables: six titled groups of up to six parameter
// value indices each (-1 an empty slot), written by parameter id and resolved when the
// code compiles, so a misspelt id stops the build.

#include "editor/EditorPage.h"
#include "shell/ParameterTable.h"

#include <array>
#include <string_view>

namespace pages
{
// Each page has six groups of six slots. `empty` marks an unused slot, and the loops over groups
// skip every negative index.
inline constexpr int numGroups = 6;
inline constexpr int slotsPerGroup = 6;
inline constexpr int empty = -1;

using Group = std::array<int, slotsPerGroup>;

// A page's content: group j is titled titles[j] and holds groups[j], whose slots 0–2 form the top
// row and 3–5 the bottom row.
struct PageTable
{
    std::array<const char*, numGroups> titles;
    std::array<Group, numGroups> groups;
};

// The value index of `id`; an unknown id is not a constant expression and fails the build.
constexpr int p (std::string_view id)
{
    const int index = kv::paramIndex (id);
    // The throw is reached only for an unknown id. Inside a constant expression that is a compile
    // error; a call outside one would throw a string literal at run time.
    return index >= 0 ? index : throw "unknown parameter id";
}
// A one-character alias for `empty`, so the tables stay aligned; each `_` is an unused slot.
inline constexpr int _ = empty;

// clang-format off
inline constexpr PageTable sound {
    { "01   OSCILLATORS", "02   FILTER / COLOR", "03   AMPLITUDE",
      "04   FILTER ENVELOPE / ADSR", "05   ARP / MELODY", "06   QUICK FX" },
    { { { p ("waveBank"), p ("waveSet"), p ("osc2"), p ("mix"), p ("detune"), p ("unison") },
        { p ("filterSelect"), p ("cutoff"), p ("resonance"), p ("filterEnv"), p ("drive"), p ("comb") },
        { p ("attack"), p ("decay"), p ("sustain"), p ("release"), p ("sub"), p ("noise") },
        { p ("filterEnvMode"), p ("filterAttack"), p ("filterDecay"), p ("filterSustain"), p ("filterRelease"), p ("glide") },
        { p ("arp"), p ("arpRate"), p ("arpOctaves"), p ("arpGate"), p ("arpLatch"), p ("accent") },
        { p ("delay"), p ("space"), p ("chorus"), p ("stereoWidth"), p ("lfoRate"), p ("lfoDepth") } } } };

// This page repeats parameters from SOUND. The checks below forbid repeats only within one page,
// not across pages.
inline constexpr PageTable movement {
    { "01   ARP / CLOCK / LATCH", "02   TWO LFO ROUTES", "03   ACCENT / SLIDE SEQUENCE",
      "04   ECHO / AMBIENCE", "05   STEREO / COMB COLOR", "06   VOICE / ENVELOPE" },
    { { { p ("arp"), p ("arpRate"), p ("arpOctaves"), p ("arpGate"), p ("arpLatch"), _ },
        { p ("lfoTarget"), p ("lfo2Depth"), p ("lfo2Target"), p ("lfo2Shape"), p ("lfo2Sync"), p ("lfo2SyncRate") },
        { p ("sequenceMode"), p ("arpPattern"), p ("glide"), p ("accent"), p ("pitchEnv"), p ("pitchDecay") },
        { p ("delayFeedback"), p ("delay"), p ("space"), _, _, _ },
        { p ("comb"), p ("chorus"), p ("stereoWidth"), p ("detune"), p ("sub"), _ },
        { p ("lfo2Rate"), p ("decay"), p ("release"), p ("osc2"), p ("unison"), p ("lfoRate") } } } };

inline constexpr PageTable design {
    { "01   OSCILLATOR DESIGN", "02   FILTER DESIGN", "03   LFO 1 / RATE",
      "04   LFO 2 / CLOCK", "05   EFFECTS RACK", "06   ENVELOPE / PITCH" },
    { { { p ("morph"), p ("detune"), p ("waveBank"), p ("wavePosition"), p ("waveSet"), p ("unison") },
        { p ("filterSelect"), p ("cutoff"), p ("resonance"), p ("filterEnv"), p ("drive"), p ("filterMode") },
        { p ("lfoTarget"), p ("lfoRate"), p ("lfoDepth"), p ("lfoShape"), p ("lfoSync"), p ("lfo2Rate") },
        { p ("lfo2Depth"), p ("lfo2Target"), p ("lfo2Shape"), p ("lfo2Sync"), p ("lfo2SyncRate"), p ("stereoWidth") },
        { p ("delay"), p ("space"), p ("chorus"), p ("delayFeedback"), p ("comb"), p ("noise") },
        { p ("attack"), p ("decay"), p ("sustain"), p ("release"), p ("pitchEnv"), p ("pitchDecay") } } } };

// The sixth group holds the routing guide instead of controls.
inline constexpr PageTable modEnv {
    { "01   FILTER ENVELOPE", "02   LFO 1 / LEGACY ROUTE", "03   LFO 1 / PARALLEL ROUTES",
      "04   LFO 2 / LEGACY ROUTE", "05   LFO 2 / PARALLEL ROUTES", "06   ROUTING GUIDE" },
    { { { p ("filterEnvMode"), p ("filterAttack"), p ("filterDecay"), p ("filterSustain"), p ("filterRelease"), p ("filterEnv") },
        { p ("lfoRate"), p ("lfoDepth"), p ("lfoShape"), p ("lfoSync"), p ("lfoTarget"), _ },
        { p ("lfo1Filter"), p ("lfo1Pitch"), p ("lfo1Morph"), p ("lfo1Amp"), p ("lfo1Pan"), p ("lfo1FM") },
        { p ("lfo2Rate"), p ("lfo2Depth"), p ("lfo2Target"), p ("lfo2Shape"), p ("lfo2Sync"), p ("lfo2SyncRate") },
        { p ("lfo2Filter"), p ("lfo2Pitch"), p ("lfo2Morph"), p ("lfo2Amp"), p ("lfo2Pan"), p ("lfo2FM") },
        { _, _, _, _, _, _ } } } };

inline constexpr PageTable effects {
    { "01   DRIVE / COMB", "02   STEREO ECHO", "03   ROOM / DIFFUSION",
      "04   CHORUS / WIDTH", "05   STEREO PHASER", "06   OUTPUT TONE" },
    { { { p ("drive"), p ("driveMode"), p ("comb"), _, _, _ },
        { p ("delay"), p ("delayFeedback"), p ("delaySync"), p ("delayDivision"), p ("delayMs"), p ("delayDamp") },
        { p ("space"), p ("roomDecay"), p ("roomDamp"), p ("roomMode"), p ("roomSize"), _ },
        { p ("chorus"), p ("chorusRate"), p ("chorusDepth"), p ("stereoWidth"), _, _ },
        { p ("phaserMix"), p ("phaserRate"), p ("phaserDepth"), _, _, _ },
        { p ("fxLowCut"), p ("fxHighCut"), _, _, _, _ } } } };
// clang-format on

// The table of a parameter page; null on the MELODY LAB and BROWSER pages.
constexpr const PageTable* tableOf (EditorPage page) noexcept
{
    // Every enumerator is listed and there is no default, so a compiler warning for unhandled enum
    // cases can flag a newly added page.
    switch (page)
    {
        case EditorPage::sound:
            return &sound;
        case EditorPage::movement:
            return &movement;
        case EditorPage::design:
            return &design;
        case EditorPage::modEnv:
            return &modEnv;
        case EditorPage::effects:
            return &effects;
        case EditorPage::melodyLab:
        case EditorPage::browser:
            break;
    }
    return nullptr;
}

// The parameters outside every page: the master output and the four macros.
inline constexpr std::array<int, 5> framed { p ("gain"), p ("macroTone"), p ("macroMotion"), p ("macroSpace"), p ("macroBite") };

// A page shows each control in one place only.
constexpr bool listsNoParameterTwice (const PageTable& table)
{
    // One flag per parameter value index, reset for each table. Different pages may share
    // parameters: delay sits on four of them.
    std::array<bool, kv::numParams> seen {};
    for (const auto& group : table.groups)
        for (const int index : group)
            if (index >= 0)
            {
                // Example: a page listing "comb" twice finds its flag already set the second time
                // and returns false.
                if (seen[(size_t) index])
                    return false;
                seen[(size_t) index] = true;
            }
    return true;
}

// Every parameter has a place: a page, or the frame (master output and macros).
constexpr bool everyParameterHasAPlace()
{
    std::array<bool, kv::numParams> placed {};
    // Marks every index on the five page tables; a parameter found on several pages is simply
    // marked again.
    for (const auto* table : { &sound, &movement, &design, &modEnv, &effects })
        for (const auto& group : table->groups)
            for (const int index : group)
                if (index >= 0)
                    placed[(size_t) index] = true;
    // The master output and the macros count as placed without appearing on any page.
    for (const int index : framed)
        placed[(size_t) index] = true;
    // One unmarked parameter fails the check. A new parameter that is neither on a page nor in
    // `framed` therefore breaks the build through the static_assert below.
    for (const bool isPlaced : placed)
        if (! isPlaced)
            return false;
    return true;
}

// Evaluated by the compiler, so a repeated or unplaced parameter is a build error rather than a
// layout fault found at run time.
static_assert (listsNoParameterTwice (sound) && listsNoParameterTwice (movement) && listsNoParameterTwice (design) &&
               listsNoParameterTwice (modEnv) && listsNoParameterTwice (effects));
static_assert (everyParameterHasAPlace());
} // namespace pages

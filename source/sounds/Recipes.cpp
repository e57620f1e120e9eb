/*
 * Sets the parameters of the factory sounds from constant rule lists. Each category with a recipe
 * pairs one of three shared base lists with its own list. applyRecipe runs the base and then the
 * own list over the Params of sound position k. Tables of ten values give one value per position,
 * and several tables and bases are shared, so an edit to one reaches every list that names it.
 */
#include "sounds/Recipes.h"

#include "sounds/SoundRule.h"

namespace kv
{
namespace
{
using P = Params;

// clang-format off
constexpr Ten morphTable { 0.01f, 0.95f, 0.48f, 0.08f, 0.76f, 0.25f, 0.6f, 0.14f, 1.0f, 0.4f };
// Shared by fmMetallic, psySquelch and psyFmMotion, so editing an entry changes the matching sound
// in all three categories.
constexpr Ten mixTable { 0.1f, 0.82f, 0.32f, 0.96f, 0.55f, 0.18f, 0.73f, 0.4f, 0.9f, 0.62f };
// Only arp reads these, one cutoff per Arp sound in bank order.
constexpr Ten arpCutoffs { 850, 1800, 320, 4200, 2400, 580, 6000, 1200, 250, 3300 };
// Only fmMetallic reads these, and they are deliberately unsorted, so neighbouring positions get
// far-apart values (k = 4 gets 180, k = 6 gets 6400).
constexpr Ten metalCutoffs { 320, 2400, 780, 4200, 180, 1250, 6400, 430, 2100, 900 };
// Read by both fmMetallic and psySquelch, so those two categories share one filterSelect order by
// position.
constexpr Ten filterCycle { 6, 3, 2, 4, 1, 5, 6, 2, 3, 5 }; // filterSelect indices

// Positions 0, 3, 6 and 9: the first sound of a category and every third one after it.
constexpr Positions thirds = only ({ 0, 3, 6, 9 });

// ---- Bases: the common ground of several categories ----

constexpr Rule base1[] {
    // Common ground of the nine categories from Psy Bass to Dark Psy in the recipe table. An edit
    // here reaches all nine, though a category's own list runs afterwards and can set the same
    // field again, as psyBass does with cutoff.
    lineM (&P::morph, 0.08f, 0.83f), lineM (&P::mix, 0.2f, 0.5f), lineM (&P::detune, 0.04f, 0.32f),
    lineK (&P::cutoff, 500.0f, 310.0f), lineM (&P::resonance, 0.15f, 0.55f), lineM (&P::filterEnv, 1.0f, 3.0f),
    lineM (&P::delay, 0.08f, 0.22f), cycleK (&P::lfoRate, 5), cycleK (&P::osc2, 4), cycleK (&P::lfoShape, 3),
};

// Shared by LFO Rhythms, 303 Acid, Melodic Arps, Psy FX and Formant.
constexpr Rule base2[] {
    lineM (&P::morph, 0.12f, 0.75f), lineM (&P::mix, 0.2f, 0.55f), lineM (&P::detune, 0.08f, 0.25f), fixed (&P::sub, 0.06f),
    lineK (&P::cutoff, 700.0f, 340.0f), lineM (&P::resonance, 0.25f, 0.45f), lineM (&P::delay, 0.12f, 0.18f), fixed (&P::space, 0.15f),
    cycleK (&P::lfoRate, 5), lineM (&P::lfo2Rate, 0.13f, 2.7f), cycleK (&P::lfo2Shape, 3), cycleK (&P::arpPattern, 8),
};

// Holds only four rules, shared by the last four categories; the rest comes from each own list.
// Its morph reads morphTable, which arp, sequence, fmMetallic and acid303 also read, so one entry
// of that table reaches sounds in eight categories.
constexpr Rule base3[] {
    byK (&P::morph, morphTable), fixed (&P::detune, 0.0f), fixed (&P::attack, 0.0015f), fixed (&P::gain, 0.88f),
};

// ---- Categories ----

constexpr Rule psyBass[] {
    // Sets cutoff although base1 already does; as the own list it runs after base1.
    fixed (&P::sub, 0.45f), lineK (&P::cutoff, 130.0f, 42.0f), lineM (&P::decay, 0.065f, 0.1f), fixed (&P::sustain, 0.05f),
    fixed (&P::release, 0.045f), fixed (&P::lfoDepth, 0.0f), fixed (&P::drive, 0.2f), fixed (&P::delay, 0.0f), fixed (&P::space, 0.0f),
};

constexpr Rule acid[] {
    lineK (&P::cutoff, 220.0f, 95.0f), lineM (&P::resonance, 0.65f, 0.23f), fixed (&P::decay, 0.12f), fixed (&P::sustain, 0.2f),
    fixed (&P::drive, 0.25f),
};

// Here and in every list below, each fixedAt follows another entry for the same field in its list.
// For example, filterSelect gets 1 first, and then a fixedAt for positions 0, 4 and 8.
constexpr Rule arp[] {
    byK (&P::morph, morphTable), byK (&P::cutoff, arpCutoffs),
    fixed (&P::filterEnv, 2.0f), fixedAt (&P::filterEnv, thirds, -0.8f),
    lineMod (&P::decay, 0.045f, 0.06f, 4),
    fixed (&P::sustain, 0.05f), fixedAt (&P::sustain, only ({ 2, 8 }), 0.4f),
    fixed (&P::release, 0.06f), fixed (&P::lfoDepth, 0.4f), lineMod (&P::arpGate, 0.2f, 0.18f, 4), fixed (&P::arp, 1),
    cycleK (&P::arpRate, 4), cycleK (&P::arpOctaves, 3, 1, 0, 1),
    fixed (&P::filterSelect, 1), fixedAt (&P::filterSelect, only ({ 0, 4, 8 }), 5),
};

// One whole osc2 value per Sequence position, read by byK like the other tables of ten.
constexpr Ten sequenceOsc2 { 0, 1, 3, 0, 1, 2, 0, 3, 2, 0 };

// Its morph entry comes after base1's lineM morph, so both act on the same field, with the table
// one second.
constexpr Rule sequence[] {
    byK (&P::morph, morphTable), lineMod (&P::resonance, 0.4f, 0.15f, 3),
    fixed (&P::filterEnv, 1.0f), fixedAt (&P::filterEnv, oddK, 3.4f),
    fixed (&P::decay, 0.09f), fixed (&P::sustain, 0.22f), fixed (&P::release, 0.06f), lineMod (&P::lfoDepth, 0.12f, 0.13f, 3),
    lineM (&P::arpGate, 0.35f, 0.4f), byK (&P::osc2, sequenceOsc2), cycleK (&P::arpRate, 4), cycleK (&P::arpOctaves, 3, 1, 0, 1),
    fixed (&P::lfoTarget, 2), fixedAt (&P::lfoTarget, thirds, 3),
    lineMod (&P::glide, 0.012f, 0.03f, 4), lineMod (&P::accent, 0.25f, 0.25f, 3), cycleK (&P::arpPattern, 8, 3, 2),
    fixed (&P::sequenceMode, 1), fixedAt (&P::sequenceMode, evenK, 2),
    fixed (&P::filterSelect, 2), fixedAt (&P::filterSelect, only ({ 0, 4, 8 }), 5),
    fixed (&P::waveBank, 0), fixedAt (&P::waveBank, only ({ 4, 8 }), 1),
    fixed (&P::wavePosition, 0.85f), fixedAt (&P::wavePosition, only ({ 4 }), 0.35f),
};

constexpr Rule pluck[] {
    fixed (&P::sub, 0.05f), fixed (&P::attack, 0.002f), lineM (&P::decay, 0.12f, 0.4f), fixed (&P::sustain, 0.0f),
    fixed (&P::release, 0.15f), fixed (&P::space, 0.3f), fixed (&P::unison, 3),
};

constexpr Rule pad[] {
    fixed (&P::detune, 0.3f), lineM (&P::attack, 0.6f, 1.8f), fixed (&P::decay, 1.3f), fixed (&P::sustain, 0.8f),
    lineM (&P::release, 2.0f, 2.0f), fixed (&P::lfoDepth, 0.3f), fixed (&P::space, 0.5f), fixed (&P::gain, 0.5f),
    fixed (&P::unison, 3),
};

constexpr Rule fx[] {
    lineM (&P::noise, 0.12f, 0.2f), lineM (&P::filterEnv, -3.0f, 6.0f), lineM (&P::attack, 0.02f, 1.0f), fixed (&P::decay, 0.6f),
    fixed (&P::release, 0.8f), fixed (&P::lfoDepth, 0.8f), fixed (&P::delay, 0.4f), fixed (&P::space, 0.45f), fixed (&P::osc2, 3),
};

// Position 2 (Bronze Gong) is named alone by four fixedAt entries: decay 1.1, release 1.4, space
// 0.3 and comb 0.52.
constexpr Rule fmMetallic[] {
    byK (&P::morph, morphTable), byK (&P::mix, mixTable), fixed (&P::sub, 0.0f), byK (&P::cutoff, metalCutoffs),
    lineMod (&P::resonance, 0.18f, 0.18f, 4),
    fixed (&P::filterEnv, 1.2f), fixedAt (&P::filterEnv, thirds, -1.5f),
    fixed (&P::attack, 0.001f),
    lineMod (&P::decay, 0.055f, 0.11f, 4), fixedAt (&P::decay, only ({ 2 }), 1.1f),
    fixed (&P::sustain, 0.0f), fixedAt (&P::sustain, only ({ 3, 7 }), 0.4f),
    lineMod (&P::release, 0.05f, 0.15f, 3), fixedAt (&P::release, only ({ 2 }), 1.4f),
    fixed (&P::delay, 0.0f), fixedAt (&P::delay, thirds, 0.24f),
    fixed (&P::space, 0.08f), fixedAt (&P::space, only ({ 2 }), 0.3f),
    fixed (&P::osc2, 3),
    fixed (&P::pitchEnv, 0.0f), fixedAt (&P::pitchEnv, only ({ 1 }), 24.0f), fixedAt (&P::pitchEnv, only ({ 6 }), -12.0f),
    fixed (&P::pitchDecay, 0.045f),
    fixed (&P::comb, 0.0f), fixedAt (&P::comb, only ({ 2 }), 0.52f), fixedAt (&P::comb, only ({ 4 }), 0.26f),
    byK (&P::filterSelect, filterCycle),
    fixed (&P::waveBank, 0), fixedAt (&P::waveBank, only ({ 4, 8 }), 1),
    fixed (&P::wavePosition, 0.18f), fixedAt (&P::wavePosition, only ({ 4 }), 0.72f),
};

constexpr Rule darkPsy[] {
    lineM (&P::noise, 0.0f, 0.08f), lineK (&P::cutoff, 180.0f, 110.0f), fixed (&P::decay, 0.09f), fixed (&P::release, 0.08f),
    fixed (&P::lfoDepth, 0.65f), fixed (&P::drive, 0.5f), fixed (&P::osc2, 2),
    fixed (&P::arp, 0), fixedAt (&P::arp, oddK, 2),
    fixed (&P::arpRate, 3),
};

constexpr Rule lfoRhythms[] {
    fixed (&P::filterEnv, 0.0f), fixed (&P::sustain, 0.8f), fixed (&P::release, 0.22f), lineM (&P::lfoDepth, 0.55f, 0.4f),
    fixed (&P::unison, 3), cycleK (&P::lfoTarget, 6), fixed (&P::lfo2Depth, 0.25f), cycleK (&P::lfo2Target, 6, 1, 2),
    fixed (&P::comb, 0.12f), fixed (&P::chorus, 0.25f),
};

// Builds on base2, so 303 Acid shares no base with Acid even though both are acid categories.
// Position 6 (Forest Acid) alone gets mix 0.6 and osc2 3.
constexpr Rule acid303[] {
    byK (&P::morph, morphTable),
    fixed (&P::mix, 0.05f), fixedAt (&P::mix, only ({ 6 }), 0.6f),
    fixed (&P::detune, 0.0f), fixed (&P::sub, 0.12f), lineM (&P::cutoff, 160.0f, 620.0f), lineM (&P::resonance, 0.72f, 0.2f),
    lineMod (&P::filterEnv, 1.2f, 0.8f, 4), fixedAt (&P::filterEnv, only ({ 2 }), -1.0f),
    lineM (&P::decay, 0.08f, 0.13f), fixed (&P::sustain, 0.3f), fixed (&P::release, 0.04f), fixed (&P::lfoDepth, 0.06f),
    lineM (&P::drive, 0.25f, 0.4f), fixed (&P::delay, 0.16f), fixed (&P::space, 0.06f), lineMod (&P::arpGate, 0.25f, 0.17f, 4),
    fixed (&P::osc2, 0), fixedAt (&P::osc2, only ({ 6 }), 3),
    fixed (&P::arpRate, 1), fixedAt (&P::arpRate, thirds, 2),
    cycleK (&P::lfo2Target, 6, 1, 2), lineM (&P::glide, 0.035f, 0.1f), lineM (&P::accent, 0.45f, 0.5f), cycleK (&P::arpPattern, 8, 5),
    fixed (&P::filterMode, 1), fixed (&P::sequenceMode, 1),
    fixed (&P::filterSelect, 2), fixedAt (&P::filterSelect, only ({ 5, 8 }), 5),
};

constexpr Rule melodicArps[] {
    fixed (&P::decay, 0.12f), fixed (&P::sustain, 0.15f), fixed (&P::release, 0.09f), fixed (&P::lfoDepth, 0.2f),
    fixed (&P::delay, 0.3f), fixed (&P::unison, 3), cycleK (&P::arpRate, 4), cycleK (&P::arpOctaves, 2, 1, 0, 1),
    fixed (&P::lfoTarget, 2), lineM (&P::lfo2Depth, 0.08f, 0.2f), fixed (&P::glide, 0.025f), fixed (&P::accent, 0.3f),
    fixed (&P::chorus, 0.2f), fixed (&P::sequenceMode, 2),
};

// The only list in this file that sets lfoSync.
constexpr Rule psyFx[] {
    lineM (&P::noise, 0.08f, 0.15f), lineM (&P::attack, 0.01f, 0.3f), fixed (&P::release, 0.8f), lineM (&P::lfoRate, 0.6f, 3.4f),
    lineM (&P::lfoDepth, 0.2f, 0.4f), fixed (&P::space, 0.45f), fixed (&P::osc2, 3), fixed (&P::lfoSync, 0),
    lineM (&P::pitchEnv, -24.0f, 48.0f), lineM (&P::pitchDecay, 0.1f, 0.6f),
    fixed (&P::lfoTarget, 1), fixedAt (&P::lfoTarget, evenK, 5),
    fixed (&P::lfo2Depth, 0.6f), fixed (&P::lfo2Target, 0), lineM (&P::comb, 0.25f, 0.3f), fixed (&P::chorus, 0.3f),
    fixed (&P::delayFeedback, 0.55f),
};

constexpr Rule formant[] {
    fixed (&P::noise, 0.025f), lineM (&P::cutoff, 420.0f, 1800.0f), lineM (&P::resonance, 0.65f, 0.25f), fixed (&P::sustain, 0.55f),
    fixed (&P::lfoDepth, 0.4f), fixed (&P::osc2, 3), fixed (&P::lfo2Depth, 0.35f), fixed (&P::lfo2Target, 5),
    fixed (&P::filterMode, 2), fixed (&P::comb, 0.25f), fixed (&P::chorus, 0.12f),
};

// These four tables line up by position. For k = 8 (Compact Subline) they give cutoff 70,
// filterEnv 0.0, decay 0.12 and filterSelect 1, and the list below also names position 8 alone for
// mix 0.0 and sub 0.38.
constexpr Ten rollingCutoffs { 145, 420, 650, 260, 1100, 100, 480, 400, 70, 330 };
constexpr Ten rollingFilterEnvs { 2.4f, 0.7f, -1.2f, 3.8f, 1.8f, 3.2f, 2.1f, 1.2f, 0.0f, 2.4f };
constexpr Ten rollingDecays { 0.075f, 0.105f, 0.085f, 0.065f, 0.095f, 0.08f, 0.115f, 0.07f, 0.12f, 0.09f };
constexpr Ten rollingFilters { 2, 1, 5, 2, 1, 2, 6, 5, 1, 2 };

constexpr Rule psyRollingBass[] {
    fixed (&P::mix, 0.1f), fixedAt (&P::mix, only ({ 2 }), 0.48f), fixedAt (&P::mix, only ({ 8 }), 0.0f),
    fixedAt (&P::mix, only ({ 9 }), 0.22f),
    fixed (&P::sub, 0.16f), fixedAt (&P::sub, only ({ 8 }), 0.38f),
    byK (&P::cutoff, rollingCutoffs), fixed (&P::resonance, 0.16f), byK (&P::filterEnv, rollingFilterEnvs), byK (&P::decay, rollingDecays),
    fixed (&P::sustain, 0.0f), fixed (&P::release, 0.018f), fixed (&P::lfoDepth, 0.0f), lineK (&P::drive, 0.12f, 0.025f),
    fixed (&P::delay, 0.0f), fixed (&P::space, 0.0f),
    fixed (&P::osc2, 0), fixedAt (&P::osc2, only ({ 2, 9 }), 3),
    fixed (&P::pitchEnv, 0.0f), fixedAt (&P::pitchEnv, only ({ 2, 9 }), 1.5f),
    fixed (&P::pitchDecay, 0.012f), byK (&P::filterSelect, rollingFilters), fixed (&P::stereoWidth, 0.0f),
};

// Reads mixTable and filterCycle like fmMetallic, but passes mix through byKScaled with 0.65.
// Positions 1, 4 and 7 get both osc2 3 and comb 0.14.
constexpr Rule psySquelch[] {
    byKScaled (&P::mix, mixTable, 0.65f), fixed (&P::sub, 0.0f), lineMod (&P::cutoff, 250.0f, 330.0f, 5),
    lineMod (&P::resonance, 0.72f, 0.05f, 4),
    fixed (&P::filterEnv, 2.6f), fixedAt (&P::filterEnv, thirds, -1.1f),
    lineMod (&P::decay, 0.11f, 0.035f, 3), fixed (&P::sustain, 0.0f), fixed (&P::release, 0.045f), fixed (&P::lfoDepth, 0.0f),
    fixed (&P::drive, 0.24f), fixed (&P::delay, 0.14f), fixed (&P::space, 0.035f),
    fixed (&P::osc2, 0), fixedAt (&P::osc2, only ({ 1, 4, 7 }), 3),
    fixed (&P::pitchEnv, 0.0f), fixedAt (&P::pitchEnv, only ({ 2 }), 12.0f), fixedAt (&P::pitchEnv, only ({ 5 }), 18.0f),
    fixedAt (&P::pitchEnv, only ({ 8 }), -7.0f),
    fixed (&P::pitchDecay, 0.035f),
    fixed (&P::filterMode, 1), fixedAt (&P::filterMode, only ({ 3, 8 }), 2),
    fixed (&P::comb, 0.0f), fixedAt (&P::comb, only ({ 1, 4, 7 }), 0.14f),
    fixed (&P::delayFeedback, 0.28f), byK (&P::filterSelect, filterCycle),
    fixed (&P::waveBank, 0), fixedAt (&P::waveBank, only ({ 4, 9 }), 1),
    fixed (&P::wavePosition, 0.25f), fixedAt (&P::wavePosition, only ({ 4 }), 0.7f),
};

// Four values, not ten. Read by k mod 4 as the comment says: k = 6 takes entry 2 (value 2) and k =
// 9 takes entry 1 (value 3).
constexpr float fmMotionFilters[] { 5, 3, 2, 2 }; // by k mod 4

// The only list here that sets lfo2Sync and lfo2SyncRate.
constexpr Rule psyFmMotion[] {
    byK (&P::mix, mixTable), fixed (&P::sub, 0.0f), lineMod (&P::cutoff, 700.0f, 850.0f, 5), fixed (&P::resonance, 0.35f),
    fixed (&P::filterEnv, 1.2f), fixed (&P::attack, 0.004f),
    fixed (&P::sustain, 0.65f), fixedAt (&P::sustain, only ({ 3, 8 }), 0.2f),
    fixed (&P::release, 0.065f), lineMod (&P::lfoRate, 2.0f, 1.0f, 3), lineMod (&P::lfoDepth, 0.2f, 0.2f, 4),
    fixed (&P::drive, 0.12f), fixed (&P::delay, 0.17f), fixed (&P::space, 0.06f), fixed (&P::osc2, 3),
    cycleK (&P::lfoShape, 3), cycleK (&P::lfoTarget, 6), lineK (&P::lfo2Rate, 0.37f, 0.19f),
    lineMod (&P::lfo2Depth, 0.12f, 0.22f, 3), cycleK (&P::lfo2Target, 6, 1, 3),
    fixed (&P::comb, 0.0f), fixedAt (&P::comb, only ({ 1, 4 }), 0.3f),
    fixed (&P::delayFeedback, 0.3f), byKMod (&P::filterSelect, fmMotionFilters, 4),
    cycleK (&P::lfo2Sync, 2), cycleK (&P::lfo2SyncRate, 5),
    fixed (&P::waveBank, 0), fixedAt (&P::waveBank, only ({ 1, 4, 7 }), 1),
    fixed (&P::wavePosition, 0.92f), fixedAt (&P::wavePosition, only ({ 1 }), 0.1f), fixedAt (&P::wavePosition, only ({ 4 }), 0.55f),
};

constexpr Rule psyGoaLines[] {
    fixed (&P::mix, 0.06f), fixedAt (&P::mix, only ({ 5 }), 0.55f),
    fixed (&P::sub, 0.055f), lineK (&P::cutoff, 360.0f, 72.0f), lineMod (&P::resonance, 0.74f, 0.055f, 3),
    lineMod (&P::filterEnv, 2.2f, 0.6f, 3), fixedAt (&P::filterEnv, only ({ 4 }), -0.6f),
    lineMod (&P::decay, 0.1f, 0.025f, 3), fixed (&P::sustain, 0.12f), fixed (&P::release, 0.025f), fixed (&P::lfoRate, 1.0f),
    fixed (&P::lfoDepth, 0.045f), fixed (&P::drive, 0.28f), fixed (&P::delay, 0.22f), fixed (&P::space, 0.06f),
    lineMod (&P::arpGate, 0.22f, 0.18f, 4),
    fixed (&P::osc2, 0), fixedAt (&P::osc2, only ({ 5 }), 3),
    fixed (&P::arpRate, 1), fixedAt (&P::arpRate, only ({ 8 }), 2),
    fixed (&P::arpOctaves, 1), fixedAt (&P::arpOctaves, only ({ 0, 7 }), 2),
    lineMod (&P::glide, 0.035f, 0.018f, 3), lineMod (&P::accent, 0.25f, 0.2f, 4), cycleK (&P::arpPattern, 8, 3),
    fixed (&P::filterMode, 1), fixed (&P::delayFeedback, 0.32f),
    fixed (&P::sequenceMode, 1), fixedAt (&P::sequenceMode, evenK, 2),
    fixed (&P::filterSelect, 2), fixedAt (&P::filterSelect, only ({ 2, 8 }), 5),
    fixed (&P::waveBank, 0), fixedAt (&P::waveBank, only ({ 3, 7 }), 1),
    fixed (&P::wavePosition, 0.78f), fixedAt (&P::wavePosition, only ({ 3 }), 0.25f),
};

// Pairs a category index with two rule lists: base, shared between categories, and own, belonging
// to this category alone.
struct Recipe
{
    int category;
    Rules base;
    Rules own;
};

// Eighteen entries, one per category with a recipe. The six others (Goa Lead, Zaps, Atmospheres,
// Stabs, Evolving Pads, Psy Lead II) match no entry, so their Params stay as the caller passed
// them. categoryIndex is evaluated in this constant table, so a misspelt name throws at compile
// time and stops the build.
constexpr Recipe recipes[] {
    { categoryIndex ("Psy Bass"), rules (base1), rules (psyBass) },
    { categoryIndex ("Acid"), rules (base1), rules (acid) },
    { categoryIndex ("Arp"), rules (base1), rules (arp) },
    { categoryIndex ("Sequence"), rules (base1), rules (sequence) },
    { categoryIndex ("Pluck"), rules (base1), rules (pluck) },
    { categoryIndex ("Pad"), rules (base1), rules (pad) },
    { categoryIndex ("FX"), rules (base1), rules (fx) },
    { categoryIndex ("FM / Metallic"), rules (base1), rules (fmMetallic) },
    { categoryIndex ("Dark Psy"), rules (base1), rules (darkPsy) },
    { categoryIndex ("LFO Rhythms"), rules (base2), rules (lfoRhythms) },
    { categoryIndex ("303 Acid"), rules (base2), rules (acid303) },
    { categoryIndex ("Melodic Arps"), rules (base2), rules (melodicArps) },
    { categoryIndex ("Psy FX"), rules (base2), rules (psyFx) },
    { categoryIndex ("Formant"), rules (base2), rules (formant) },
    { categoryIndex ("Psy Rolling Bass"), rules (base3), rules (psyRollingBass) },
    { categoryIndex ("Psy Squelch"), rules (base3), rules (psySquelch) },
    { categoryIndex ("Psy FM Motion"), rules (base3), rules (psyFmMotion) },
    { categoryIndex ("Psy Goa Lines"), rules (base3), rules (psyGoaLines) },
};

// clang-format on
} // namespace

// Scans the whole table without stopping at a match, so a category listed twice would get both
// recipes in table order. buildFactoryBank calls this with fresh Params and k from 0 to 9. It then
// applies signature sounds and the voice factory to the bank, so the values set here may be
// changed later.
void applyRecipe (int category, int k, Params& p) noexcept
{
    for (const auto& recipe : recipes)
    {
        if (recipe.category != category)
            continue;
        // Base first, so the own rules act on the Params the base left.
        applyRules (recipe.base, k, p);
        applyRules (recipe.own, k, p);
    }
}

} // namespace kv

/*
 * Holds one constant row per automatable parameter (its id, display name, range, default, skew,
 * choice labels and display decimals) and resolves an id to its value index. The processor's
 * layout builds its parameters from these rows: a choice parameter for each row with labels, and a
 * skewed float parameter otherwise. `paramIndex` lets other code fix an index at compile time from
 * an id instead of writing the number. `pidx` holds the two indices that the `Params` conversion
 * treats specially.
 */
#pragma once
// The 86 automatable parameters, defined once. A parameter's position in `specs`
// is its value index: the order of the host's parameter list, of `toValues`, of the
// processor's raw-value cache and of stored states. Never reorder or rename rows.

#include <array>
#include <string_view>

namespace kv
{
// One row. Choice and float parameters share this shape, and `isChoice` alone decides which fields
// the layout reads, so a choice row's skew and decimals are carried but unused there.
struct ParamSpec
{
    // Compared by content, not by pointer, in `paramIndex` and in the `Params` field check. It
    // also becomes the JUCE parameter id.
    const char* id;
    // Shown to the host. `unitOf` takes the word after the last space as the unit, so "Cutoff Hz"
    // yields Hz while "Wave morph" yields none.
    const char* name;
    // Inclusive bound: `accepts` takes a value equal to either end. For a choice row the bounds
    // run from 0 to the label count minus one, e.g. "Off|Up|Up / Down" has maximum 2.
    float minimum;
    // The layout passes both ends to `NormalisableRange` with a zero interval, so a float
    // parameter moves continuously between them.
    float maximum;
    // Float rows hold the default in the parameter's own units, e.g. 1800 for Cutoff Hz. The
    // layout casts a choice row's value to int.
    float defaultValue; // choice rows: the default choice index
    // Skew factor for `NormalisableRange`: 1 is linear, and below 1 gives more of the control's
    // travel to the low end, as on Cutoff Hz at 0.3 over 25..18000.
    float skew;
    // The layout splits this on '|' into labels. It must not be null, since `isChoice` reads its
    // first character.
    const char* choices; // "a|b|c" for a choice parameter, "" for a float one
    // Passed to `valueText` by the layout's string function, e.g. 3 digits for the envelope
    // seconds.
    int decimals;        // digits after the point in the value text (float rows)

    // True for any non-empty label string.
    bool isChoice() const noexcept { return choices[0] != '\0'; }
};

// Sizes `specs`, `ParamValues` and the `Params` field map. An initialiser with more rows than this
// does not compile.
inline constexpr int numParams = 86;

// Constant, so code keyed by id (the Params fields, the editor pages) is checked
// against it when it compiles.
// clang-format off
inline constexpr std::array<ParamSpec, numParams> specs { {
    {"morph", "Wave morph", 0.0f, 1.0f, 0.15f, 1.0f, "", 2}, // 0
    {"mix", "Osc balance", 0.0f, 1.0f, 0.35f, 1.0f, "", 2}, // 1
    {"detune", "Detune", 0.0f, 1.0f, 0.12f, 1.0f, "", 2}, // 2
    {"sub", "Sub", 0.0f, 1.0f, 0.2f, 1.0f, "", 2}, // 3
    {"noise", "Noise", 0.0f, 0.5f, 0.0f, 1.0f, "", 2}, // 4
    {"cutoff", "Cutoff Hz", 25.0f, 18000.0f, 1800.0f, 0.3f, "", 0}, // 5
    {"resonance", "Resonance", 0.0f, 0.95f, 0.25f, 1.0f, "", 2}, // 6
    {"filterEnv", "Env octaves", -5.0f, 5.0f, 2.0f, 1.0f, "", 2}, // 7
    {"attack", "Attack s", 0.001f, 4.0f, 0.005f, 0.3f, "", 3}, // 8
    {"decay", "Decay s", 0.01f, 4.0f, 0.18f, 0.4f, "", 3}, // 9
    {"sustain", "Sustain", 0.0f, 1.0f, 0.5f, 1.0f, "", 2}, // 10
    {"release", "Release s", 0.01f, 6.0f, 0.12f, 0.35f, "", 3}, // 11
    {"lfoRate", "LFO rate", 0.0f, 4.0f, 2.0f, 1.0f, "", 2}, // 12
    {"lfoDepth", "LFO depth", 0.0f, 1.0f, 0.15f, 1.0f, "", 2}, // 13
    {"drive", "Drive", 0.0f, 1.0f, 0.1f, 1.0f, "", 2}, // 14
    {"delay", "Dotted delay", 0.0f, 0.65f, 0.15f, 1.0f, "", 2}, // 15
    {"space", "Cave space", 0.0f, 0.65f, 0.1f, 1.0f, "", 2}, // 16
    {"gain", "Output", 0.0f, 1.0f, 0.65f, 1.0f, "", 2}, // 17
    {"arpGate", "Gate", 0.1f, 0.95f, 0.65f, 1.0f, "", 2}, // 18
    {"osc2", "Osc 2", 0.0f, 3.0f, 0.0f, 1.0f, "Dual|Octave|Fifth|FM", 0}, // 19
    {"unison", "Unison", 0.0f, 1.0f, 0.0f, 1.0f, "Single|Triple", 0}, // 20
    {"lfoShape", "LFO shape", 0.0f, 2.0f, 0.0f, 1.0f, "Sine|Triangle|S & H", 0}, // 21
    {"lfoSync", "LFO clock", 0.0f, 1.0f, 1.0f, 1.0f, "Free Hz|Host sync", 0}, // 22
    {"arp", "Arp mode", 0.0f, 2.0f, 0.0f, 1.0f, "Off|Up|Up / Down", 0}, // 23
    {"arpRate", "Arp rate", 0.0f, 3.0f, 2.0f, 1.0f, "1/8|1/16|1/16 T|1/32", 0}, // 24
    {"arpOctaves", "Octaves", 0.0f, 2.0f, 0.0f, 1.0f, "1|2|3", 0}, // 25
    {"pitchEnv", "Zap semitones", -48.0f, 48.0f, 0.0f, 1.0f, "", 2}, // 26
    {"pitchDecay", "Zap decay s", 0.01f, 1.0f, 0.1f, 0.4f, "", 3}, // 27
    {"lfoTarget", "LFO 1 target", 0.0f, 5.0f, 0.0f, 1.0f, "Filter|Pitch|Morph|Amplitude|Pan|FM", 0}, // 28
    {"lfo2Rate", "LFO 2 Hz", 0.05f, 20.0f, 1.0f, 0.4f, "", 2}, // 29
    {"lfo2Depth", "LFO 2 depth", 0.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 30
    {"lfo2Target", "LFO 2 target", 0.0f, 5.0f, 4.0f, 1.0f, "Filter|Pitch|Morph|Amplitude|Pan|FM", 0}, // 31
    {"glide", "Slide s", 0.0f, 0.3f, 0.0f, 0.5f, "", 3}, // 32
    {"accent", "Accent", 0.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 33
    {"arpPattern", "Sequence", 0.0f, 7.0f, 0.0f, 1.0f, "Acid Coil|Goa Minor|Forest Gaps|Lotus Rise|Rubber Steps|Eastern Spiral|Triplet Pulse|Night Circuit", 0}, // 34
    {"filterMode", "Legacy filter", 0.0f, 2.0f, 0.0f, 1.0f, "LP 12|Acid 24|Bandpass", 0}, // 35
    {"comb", "Comb color", 0.0f, 0.7f, 0.0f, 1.0f, "", 2}, // 36
    {"chorus", "Stereo chorus", 0.0f, 0.7f, 0.0f, 1.0f, "", 2}, // 37
    {"delayFeedback", "Echo feedback", 0.05f, 0.7f, 0.38f, 1.0f, "", 2}, // 38
    {"lfo2Shape", "LFO 2 shape", 0.0f, 2.0f, 0.0f, 1.0f, "Sine|Triangle|S & H", 0}, // 39
    {"sequenceMode", "Seq engine", 0.0f, 2.0f, 0.0f, 1.0f, "Off|Acid|Melody", 0}, // 40
    {"filterSelect", "Filter", 0.0f, 6.0f, 0.0f, 1.0f, "Legacy|LP 12|LP 24|HP 12|HP 24|BP 12|BP 24", 0}, // 41
    {"stereoWidth", "Stereo width", 0.0f, 1.5f, 1.0f, 1.0f, "", 2}, // 42
    {"lfo2Sync", "LFO 2 clock", 0.0f, 1.0f, 0.0f, 1.0f, "Free Hz|Host sync", 0}, // 43
    {"lfo2SyncRate", "LFO 2 division", 0.0f, 4.0f, 2.0f, 1.0f, "4 beats|2 beats|1 beat|1/2 beat|1/4 beat", 0}, // 44
    {"macroTone", "TONE", 0.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 45
    {"macroMotion", "MOTION", 0.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 46
    {"macroSpace", "SPACE", 0.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 47
    {"macroBite", "BITE", 0.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 48
    {"waveBank", "Wave bank", 0.0f, 1.0f, 0.0f, 1.0f, "Classic|Spectral", 0}, // 49
    {"wavePosition", "WT position", 0.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 50
    {"waveSet", "WT family", 0.0f, 3.0f, 0.0f, 1.0f, "Original|Digital|Vocal|Hollow", 0}, // 51
    {"filterEnvMode", "Filter envelope", 0.0f, 1.0f, 0.0f, 1.0f, "Legacy decay|ADSR", 0}, // 52
    {"filterAttack", "Filter attack s", 0.001f, 4.0f, 0.005f, 0.3f, "", 3}, // 53
    {"filterDecay", "Filter decay s", 0.01f, 4.0f, 0.18f, 0.4f, "", 3}, // 54
    {"filterSustain", "Filter sustain", 0.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 55
    {"filterRelease", "Filter release s", 0.01f, 6.0f, 0.12f, 0.35f, "", 3}, // 56
    {"arpLatch", "Arp latch", 0.0f, 1.0f, 0.0f, 1.0f, "Off|On", 0}, // 57
    {"driveMode", "Drive shape", 0.0f, 2.0f, 0.0f, 1.0f, "Soft|Hard|Fold", 0}, // 58
    {"delaySync", "Delay clock", 0.0f, 1.0f, 1.0f, 1.0f, "Free ms|Host sync", 0}, // 59
    {"delayDivision", "Delay division", 0.0f, 5.0f, 0.0f, 1.0f, "1/8 dotted|1/4|1/8|1/16|1/8 triplet|1/2", 0}, // 60
    {"delayMs", "Delay ms", 10.0f, 1900.0f, 375.0f, 0.4f, "", 0}, // 61
    {"delayDamp", "Echo damping", 0.0f, 0.95f, 0.0f, 1.0f, "", 2}, // 62
    {"chorusRate", "Chorus Hz", 0.05f, 5.0f, 0.23f, 0.4f, "", 2}, // 63
    {"chorusDepth", "Chorus depth", 0.0f, 2.0f, 1.0f, 1.0f, "", 2}, // 64
    {"roomDecay", "Room feedback", 0.1f, 0.9f, 0.62f, 1.0f, "", 2}, // 65
    {"roomDamp", "Room damping", 0.0f, 0.95f, 0.0f, 1.0f, "", 2}, // 66
    {"roomMode", "Room algorithm", 0.0f, 1.0f, 0.0f, 1.0f, "Cave|Diffuse", 0}, // 67
    {"roomSize", "Room size", 0.25f, 2.0f, 1.0f, 1.0f, "", 2}, // 68
    {"phaserMix", "Phaser mix", 0.0f, 0.7f, 0.0f, 1.0f, "", 2}, // 69
    {"phaserRate", "Phaser Hz", 0.05f, 5.0f, 0.35f, 0.4f, "", 2}, // 70
    {"phaserDepth", "Phaser depth", 0.0f, 1.0f, 0.6f, 1.0f, "", 2}, // 71
    {"fxLowCut", "Output low cut", 20.0f, 1000.0f, 20.0f, 0.4f, "", 0}, // 72
    {"fxHighCut", "Output high cut", 1000.0f, 20000.0f, 20000.0f, 0.4f, "", 0}, // 73
    {"lfo1Filter", "L1 > Filter", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 74
    {"lfo1Pitch", "L1 > Pitch", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 75
    {"lfo1Morph", "L1 > Wave", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 76
    {"lfo1Amp", "L1 > Amp", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 77
    {"lfo1Pan", "L1 > Pan", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 78
    {"lfo1FM", "L1 > FM", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 79
    {"lfo2Filter", "L2 > Filter", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 80
    {"lfo2Pitch", "L2 > Pitch", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 81
    {"lfo2Morph", "L2 > Wave", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 82
    {"lfo2Amp", "L2 > Amp", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 83
    {"lfo2Pan", "L2 > Pan", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 84
    {"lfo2FM", "L2 > FM", -1.0f, 1.0f, 0.0f, 1.0f, "", 2}, // 85
} };
// clang-format on

// Value index of a parameter id, or -1 when no row has that id.
constexpr int paramIndex (std::string_view id) noexcept
{
    // A linear scan. Comparing as `string_view` matches contents wherever the literal lives, and
    // in a constant expression the whole search runs at compile time.
    for (int i = 0; i < numParams; ++i)
        if (id == specs[(size_t) i].id)
            return i;
    // -1 is an ordinary result, so a misspelled id used in a constant context yields -1 rather
    // than a compile error.
    return -1;
}

// Well-known value indices used where code must single one parameter out.
namespace pidx
{
// `toValues` and `fromValues` compare against this to map the copy count 1 or 3 to the values 0
// and 1.
inline constexpr int unison = paramIndex ("unison");
// Lets the conversions shift the octave count 1..3 to the choice index 0..2.
inline constexpr int arpOctaves = paramIndex ("arpOctaves");
} // namespace pidx

} // namespace kv

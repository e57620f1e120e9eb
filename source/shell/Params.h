#pragma once
// kv::Params: one plain field per parameter, the record the engine renders from and
// every factory preset carries. Continuous parameters are floats; choices are their
// index, except `unison` (copy count 1 or 3) and `arpOctaves` (octave count 1..3).
// The field order is fixed (presets are written against it), not the table order.

#include "shell/ParameterTable.h"

#include <array>

namespace kv
{
struct Params
{
    float morph = 0.15f;
    float mix = 0.35f;
    float detune = 0.12f;
    float sub = 0.2f;
    float noise = 0.0f;
    float cutoff = 1800.0f;
    float resonance = 0.25f;
    float filterEnv = 2.0f;
    float attack = 0.005f;
    float decay = 0.18f;
    float sustain = 0.5f;
    float release = 0.12f;
    float lfoRate = 2.0f;
    float lfoDepth = 0.15f;
    float drive = 0.1f;
    float delay = 0.15f;
    float space = 0.1f;
    float gain = 0.65f;
    float arpGate = 0.65f;
    int osc2 = 0;
    int unison = 1;
    int lfoShape = 0;
    int lfoSync = 1;
    int arp = 0;
    int arpRate = 2;
    int arpOctaves = 1;
    float pitchEnv = 0.0f;
    float pitchDecay = 0.1f;
    float lfo2Rate = 1.0f;
    float lfo2Depth = 0.0f;
    float glide = 0.0f;
    float accent = 0.0f;
    float comb = 0.0f;
    float chorus = 0.0f;
    float delayFeedback = 0.38f;
    int lfoTarget = 0;
    int lfo2Target = 4;
    int arpPattern = 0;
    int filterMode = 0;
    int lfo2Shape = 0;
    int sequenceMode = 0;
    int filterSelect = 0;
    int lfo2Sync = 0;
    int lfo2SyncRate = 2;
    float stereoWidth = 1.0f;
    float macroTone = 0.0f;
    float macroMotion = 0.0f;
    float macroSpace = 0.0f;
    float macroBite = 0.0f;
    float wavePosition = 0.0f;
    int waveBank = 0;
    int waveSet = 0;
    int filterEnvMode = 0;
    int arpLatch = 0;
    int driveMode = 0;
    int delaySync = 1;
    int delayDivision = 0;
    int roomMode = 0;
    float filterAttack = 0.005f;
    float filterDecay = 0.18f;
    float filterSustain = 0.0f;
    float filterRelease = 0.12f;
    float delayMs = 375.0f;
    float delayDamp = 0.0f;
    float chorusRate = 0.23f;
    float chorusDepth = 1.0f;
    float roomDecay = 0.62f;
    float roomDamp = 0.0f;
    float roomSize = 1.0f;
    float phaserMix = 0.0f;
    float phaserRate = 0.35f;
    float phaserDepth = 0.6f;
    float fxLowCut = 20.0f;
    float fxHighCut = 20000.0f;
    float lfo1Filter = 0.0f;
    float lfo1Pitch = 0.0f;
    float lfo1Morph = 0.0f;
    float lfo1Amp = 0.0f;
    float lfo1Pan = 0.0f;
    float lfo1FM = 0.0f;
    float lfo2Filter = 0.0f;
    float lfo2Pitch = 0.0f;
    float lfo2Morph = 0.0f;
    float lfo2Amp = 0.0f;
    float lfo2Pan = 0.0f;
    float lfo2FM = 0.0f;
};

using ParamValues = std::array<float, numParams>;

// The record as 86 parameter values in value-index order (choices as their index,
// `unison` 0/1, `arpOctaves` 0..2).
ParamValues toValues (const Params& p) noexcept;

// Raw parameter values back into a record: floats as they are, choices truncated
// toward zero, `unison` 3 above 0.5 else 1, `arpOctaves` truncated plus one.
Params fromValues (const ParamValues& values) noexcept;
void fromValues (const ParamValues& values, Params& into) noexcept;
} // namespace kv

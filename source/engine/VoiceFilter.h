#pragma once
// The voice filter modes: the legacy modes (12 dB lowpass, bandpass, "Acid 24" with a
// saturated stage in between) and the selectable 12 / 24 dB lowpass, highpass and
// bandpass, whose side path (the unison side signal) gets its own identical stages.

#include "engine/StateVariableFilter.h"
#include "engine/VoiceBank.h"

#include <cstdint>

namespace kv
{
struct FilterSettings
{
    int filterSelect = 0;        // 0 legacy, 1..6 the 12 / 24 dB modes
    int filterMode = 0;          // legacy mode: 0 LP 12, 1 Acid 24, 2 Bandpass
    float saturationGain = 1.0f; // "Acid 24" inter-stage drive
};

// Filters the sources (main path) and side signals of the voices whose bits are set in
// `active` (at least one) in place, the voices side by side; arrays are indexed by voice
// (read for every voice of a group, so set all sixteen). Each voice's coefficients are its
// own filterG / filterH lanes.
void filterVoiceLanes (VoiceLanes& lanes, uint32_t active, float* main, float* side, const FilterSettings& s, float damping) noexcept;
} // namespace kv

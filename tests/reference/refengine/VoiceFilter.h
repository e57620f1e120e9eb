#pragma once
// The voice filter modes: the legacy modes (12 dB lowpass, bandpass, "Acid 24" with a
// saturated stage in between) and the selectable 12 / 24 dB lowpass, highpass and
// bandpass, whose side path (the unison side signal) gets its own identical stages.

#include "refengine/StateVariableFilter.h"
#include "refengine/Voice.h"

namespace kvref
{
struct FilterSettings
{
    int filterSelect = 0;     // 0 legacy, 1..6 the 12 / 24 dB modes
    int filterMode = 0;       // legacy mode: 0 LP 12, 1 Acid 24, 2 Bandpass
    float saturationGain = 1.0f; // "Acid 24" inter-stage drive
};

// Filters the voice's source (main path) and side signal in place.
void filterVoice (Voice& v, float& main, float& side, const SvfCoefficients& c, const FilterSettings& s) noexcept;
} // namespace kvref

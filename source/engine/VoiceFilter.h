#pragma once
// The voice filter modes: the legacy modes (12 dB lowpass, bandpass, "Acid 24" with a
// saturated stage in between) and the selectable 12 / 24 dB lowpass, highpass and
// bandpass, whose side path (the unison side signal) gets its own identical stages. The
// settings; engine/VoiceFilterLanes.h runs them.

namespace kv
{
struct FilterSettings
{
    int filterSelect = 0;        // 0 legacy, 1..6 the 12 / 24 dB modes
    int filterMode = 0;          // legacy mode: 0 LP 12, 1 Acid 24, 2 Bandpass
    float saturationGain = 1.0f; // "Acid 24" inter-stage drive
};
} // namespace kv

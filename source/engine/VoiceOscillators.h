#pragma once
// A voice's raw signal: oscillator 1 (classic shape or spectral bank, crossfaded by the
// bank fade), oscillator 2 (interval or phase modulation), up to three detuned copies
// with their stereo side signal, the sub one octave down and white noise.
// Pitch and phase steps are control-rate values (every 16 samples per voice); the rest
// runs per sample. Audio thread; nothing allocates.

#include "engine/VoiceBank.h"

#include <cstdint>

namespace kv
{
enum class Osc2Mode
{
    dual = 0,
    octave = 1,
    fifth = 2,
    fm = 3
};

// Control-rate inputs: everything that sets a voice's frequency and phase steps.
struct PitchInputs
{
    float pitchEnv = 0.0f; // zap depth, semitones
    float pitchMod = 0.0f; // pitch modulation sum (1 = 7 semitones)
    float bend = 0.0f;     // the channel's pitch bend, semitones
    int osc2 = 0;
    int copies = 1; // 1 or 3
    float detune = 0.0f;
    double sampleRate = 48000.0;
};

// Per-sample inputs shared by every voice.
struct OscillatorInputs
{
    float morph = 0.0f;    // morph shape, modulated and clamped to 0..1
    float position = 0.0f; // wavetable position, modulated and clamped to 0..1
    float fmAmount = 0.0f; // phase-modulation amount, 0..1
    float mix = 0.0f;      // oscillator balance (raw parameter)
    float bank = 0.0f;     // 0 classic .. 1 spectral
    float sub = 0.0f;
    float noise = 0.0f;
    int copies = 1;
    bool fm = false;
    const float* family = nullptr;         // current spectral family
    const float* previousFamily = nullptr; // read only while familyFade < 1
    float familyFade = 1.0f;
    double sampleRate = 48000.0;
};

struct OscillatorOutput
{
    float source = 0.0f; // main sum + sub + noise
    float side = 0.0f;   // unison side signal (0 for a single copy)
};

// Frequency limit as a fraction of the sample rate, and the phase step limit.
inline constexpr double maxFrequencyRatio = 0.18;
inline constexpr double maxPhaseStep = 0.2;

// Voice i's frequency and phase steps from its pitch, zap and the inputs.
void updateVoicePitch (VoiceBank& bank, int i, const PitchInputs& in) noexcept;

// Advances voice i's phases by one sample and draws once from the shared noise generator.
OscillatorOutput renderOscillators (VoiceBank& bank, int i, const OscillatorInputs& in, uint32_t& randomState) noexcept;
} // namespace kv

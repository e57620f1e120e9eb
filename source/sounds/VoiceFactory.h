#pragma once
// The last stage of the factory bank: rebuilds the six voiced categories from
// hand-made voice templates, adjusts a few single sounds and sets every sound's
// output level. Runs once, on the whole bank, before the bank is published.

#include "sounds/FactoryBank.h"

namespace kv
{
// One hand-made voice: the fields a voiced category takes from its template table.
struct FactoryVoice
{
    int osc2;
    int filterSelect;
    int waveBank;
    float morph;
    float mix;
    float cutoff;
    float resonance;
    float filterEnv;
    float attack;
    float decay;
    float sustain;
    float release;
    float pitchEnv;
    float pitchDecay;
    float wavePosition;
    float comb;
    float drive;
};

// Works in place on the bank (instantiated for kv::FactoryBank).
template <typename Bank>
void voiceFactory (Bank& bank);
} // namespace kv

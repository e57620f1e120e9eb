/*
 * Sets hand-chosen parameter values on individual factory sounds from two tables, signatures and
 * adjustments. Each table entry (a Touch) names one sound by its bank index and carries a list of
 * constant rules. applySignatures and applyAdjustments walk their table in order and pass each
 * entry to apply. apply finds the sound's position k within its category and runs the rules on
 * that sound's params. Every rule here is a fixed rule covering all positions, so k changes no
 * value, and any field not listed keeps what earlier stages left.
 */
#include "sounds/SignatureSounds.h"

#include "sounds/SoundRule.h"

namespace kv
{
namespace
{
using P = Params;

// clang-format off
// ---- Signature sounds ----

constexpr Rule binaryTotem[] {
    fixed (&P::arpPattern, 7), fixed (&P::cutoff, 1400.0f), fixed (&P::filterSelect, 6), fixed (&P::sustain, 0.4f),
    fixed (&P::release, 0.04f), fixed (&P::waveBank, 1), fixed (&P::wavePosition, 0.5f),
};
constexpr Rule sporeBurst[] {
    // Its pitchEnv of -36 is the largest pitch-envelope amount in either table here; every other
    // field it lists is written unchanged regardless of position.
    fixed (&P::mix, 0.78f), fixed (&P::noise, 0.38f), fixed (&P::cutoff, 3200.0f), fixed (&P::filterSelect, 3),
    fixed (&P::filterEnv, -1.0f), fixed (&P::attack, 0.001f), fixed (&P::decay, 0.14f), fixed (&P::sustain, 0.0f),
    fixed (&P::release, 0.2f), fixed (&P::pitchEnv, -36.0f), fixed (&P::pitchDecay, 0.07f), fixed (&P::lfoDepth, 0.0f),
    fixed (&P::lfo2Depth, 0.0f), fixed (&P::delay, 0.25f), fixed (&P::space, 0.35f), fixed (&P::gain, 0.6f),
};
constexpr Rule obsidianTongue[] {
    fixed (&P::waveBank, 1), fixed (&P::wavePosition, 0.8f), fixed (&P::filterSelect, 2), fixed (&P::cutoff, 1250.0f),
    fixed (&P::filterEnv, -1.2f), fixed (&P::pitchEnv, -7.0f), fixed (&P::pitchDecay, 0.18f),
};
constexpr Rule deepShaman[] {
    fixed (&P::arp, 0), fixed (&P::sequenceMode, 1), fixed (&P::arpPattern, 7), fixed (&P::filterSelect, 6),
    fixed (&P::cutoff, 600.0f), fixed (&P::resonance, 0.7f), fixed (&P::osc2, 3), fixed (&P::mix, 0.58f),
    fixed (&P::pitchEnv, -12.0f), fixed (&P::pitchDecay, 0.2f), fixed (&P::comb, 0.2f),
};
constexpr Rule voidSpiral[] {
    fixed (&P::waveBank, 1), fixed (&P::wavePosition, 0.15f), fixed (&P::lfoTarget, 2), fixed (&P::lfoDepth, 0.7f),
    fixed (&P::filterSelect, 4), fixed (&P::filterEnv, 1.3f), fixed (&P::cutoff, 350.0f), fixed (&P::noise, 0.08f),
};
constexpr Rule midnight303[] {
    fixed (&P::osc2, 3), fixed (&P::morph, 0.18f), fixed (&P::mix, 0.6f), fixed (&P::cutoff, 160.0f),
    fixed (&P::filterSelect, 6), fixed (&P::filterEnv, 3.6f), fixed (&P::arpPattern, 7), fixed (&P::arpGate, 0.18f),
};
constexpr Rule lowForestRoll[] {
    fixed (&P::osc2, 3), fixed (&P::morph, 0.92f), fixed (&P::mix, 0.2f), fixed (&P::sub, 0.3f), fixed (&P::filterSelect, 1),
    fixed (&P::cutoff, 210.0f), fixed (&P::resonance, 0.65f), fixed (&P::filterEnv, 0.35f), fixed (&P::decay, 0.055f),
    fixed (&P::pitchEnv, -1.8f), fixed (&P::pitchDecay, 0.03f),
};
constexpr Rule goaDawnReply[] {
    fixed (&P::arpPattern, 2), fixed (&P::arpRate, 0), fixed (&P::arpOctaves, 2), fixed (&P::filterSelect, 5),
    fixed (&P::waveBank, 1), fixed (&P::wavePosition, 0.9f), fixed (&P::cutoff, 2200.0f), fixed (&P::filterEnv, -0.4f),
};

// presetIndex resolves each name to a bank index at compile time. No name repeats within this
// table, so the order of entries does not change the result.
constexpr Touch signatures[] {
    { presetIndex ("Binary Totem"), rules (binaryTotem) },
    { presetIndex ("Spore Burst"), rules (sporeBurst) },
    { presetIndex ("Obsidian Tongue"), rules (obsidianTongue) },
    { presetIndex ("Deep Shaman"), rules (deepShaman) },
    { presetIndex ("Void Spiral"), rules (voidSpiral) },
    { presetIndex ("Midnight 303"), rules (midnight303) },
    { presetIndex ("Low Forest Roll"), rules (lowForestRoll) },
    { presetIndex ("Goa Dawn Reply"), rules (goaDawnReply) },
};
// ---- Single-sound adjustments ----

constexpr Rule caveConstellation[] {
    fixed (&P::cutoff, 1050.0f), fixed (&P::filterEnv, 0.3f), fixed (&P::decay, 0.09f), fixed (&P::sustain, 0.15f),
    fixed (&P::drive, 0.26f), fixed (&P::gain, 0.86f),
};
// Targets the same bank index as the Binary Totem signature. When adjustments run after
// signatures, cutoff 1400 becomes 850 and filterSelect 6 becomes 5, while the signature's
// arpPattern, sustain, release and wave settings stay.
constexpr Rule binaryTotemAdjustment[] {
    fixed (&P::cutoff, 850.0f), fixed (&P::filterSelect, 5), fixed (&P::filterEnv, 0.7f), fixed (&P::drive, 0.35f),
    fixed (&P::gain, 0.86f),
};
constexpr Rule forestRelay[] {
    fixed (&P::cutoff, 800.0f), fixed (&P::filterEnv, 0.6f), fixed (&P::drive, 0.32f), fixed (&P::gain, 0.86f),
};
constexpr Rule prismTeeth[] {
    fixed (&P::cutoff, 1600.0f), fixed (&P::decay, 0.18f), fixed (&P::drive, 0.3f), fixed (&P::gain, 0.86f),
};
constexpr Rule magneticTemple[] {
    fixed (&P::cutoff, 650.0f), fixed (&P::filterEnv, -0.4f), fixed (&P::decay, 0.24f), fixed (&P::drive, 0.35f),
    fixed (&P::comb, 0.12f), fixed (&P::gain, 0.86f),
};
constexpr Rule plasmaChime[] {
    fixed (&P::cutoff, 650.0f), fixed (&P::filterEnv, -0.5f), fixed (&P::decay, 0.18f), fixed (&P::comb, 0.18f),
    fixed (&P::gain, 0.86f),
};
// Touches only comb and gain, so every other field of this sound keeps its earlier value.
constexpr Rule bioluminescence[] { fixed (&P::comb, 0.08f), fixed (&P::gain, 0.65f) };
constexpr Rule twistedReed[] { fixed (&P::cutoff, 350.0f), fixed (&P::filterEnv, 0.7f), fixed (&P::drive, 0.34f) };
constexpr Rule tripletShaman[] {
    fixed (&P::cutoff, 550.0f), fixed (&P::filterEnv, 1.1f), fixed (&P::sustain, 0.24f), fixed (&P::drive, 0.38f),
};

// Most entries set gain to 0.86. The voice factory's level pass runs after applyAdjustments and
// turns that into 0.86 × 1.12 = 0.9632, below the 0.98 cap. Bioluminescence's 0.65 becomes 0.728,
// just above the 0.72 floor.
constexpr Touch adjustments[] {
    { presetIndex ("Cave Constellation"), rules (caveConstellation) },
    { presetIndex ("Binary Totem"), rules (binaryTotemAdjustment) },
    { presetIndex ("Forest Relay"), rules (forestRelay) },
    { presetIndex ("Prism Teeth"), rules (prismTeeth) },
    { presetIndex ("Magnetic Temple"), rules (magneticTemple) },
    { presetIndex ("Plasma Chime"), rules (plasmaChime) },
    { presetIndex ("Bioluminescence"), rules (bioluminescence) },
    { presetIndex ("Twisted Reed"), rules (twistedReed) },
    { presetIndex ("Triplet Shaman"), rules (tripletShaman) },
};
// clang-format on

void apply (const Touch& touch, FactoryBank& bank) noexcept
{
    // The remainder gives the sound's position in its category. With ten sounds per category, bank
    // index 57 is position 7. The cast to size_t assumes presetIndex produced a non-negative
    // index.
    applyRules (touch.values, touch.preset % presetsPerCategory, bank[(size_t) touch.preset].params);
}
} // namespace

// Signatures are applied in table order, each to its own sound.
void applySignatures (FactoryBank& bank) noexcept
{
    for (const auto& touch : signatures)
        apply (touch, bank);
}

// Same walk over the adjustments table. Its gains are not final here; the level pass scales them
// afterwards.
void applyAdjustments (FactoryBank& bank) noexcept
{
    for (const auto& touch : adjustments)
        apply (touch, bank);
}
} // namespace kv

/*
 * Rebuilds the six voiced categories of the bank, then sets the output level of every sound. For
 * each Voicing, every position k is reset to default Params and filled from one template row
 * picked by rotating k. Only the fields named in its bit mask are copied, with cutoff optionally
 * scaled, and then its rules run on top, so rules win over template values. After all categories,
 * the single-sound adjustments are applied; only then does the level pass scale and clamp gain on
 * every bank entry.
 */
#include "sounds/VoiceFactory.h"

#include "sounds/SignatureSounds.h"
#include "sounds/SoundRule.h"
#include "sounds/VoiceTemplates.h"

#include <algorithm>

namespace kv
{
namespace
{
using P = Params;
using V = FactoryVoice;
using namespace voiceTemplates;

// Which template fields a category takes: one bit per FactoryVoice field, in order.
enum VoiceFields : std::uint32_t
{
    // vAll is (1 << 17) − 1, covering these seventeen bits. A FactoryVoice field without a bit
    // here and an entry in wholeCopies or realCopies is never copied.
    vOsc2 = 1u << 0,
    vFilterSelect = 1u << 1,
    vWaveBank = 1u << 2,
    vMorph = 1u << 3,
    vMix = 1u << 4,
    vCutoff = 1u << 5,
    vResonance = 1u << 6,
    vFilterEnv = 1u << 7,
    vAttack = 1u << 8,
    vDecay = 1u << 9,
    vSustain = 1u << 10,
    vRelease = 1u << 11,
    vPitchEnv = 1u << 12,
    vPitchDecay = 1u << 13,
    vWavePosition = 1u << 14,
    vComb = 1u << 15,
    vDrive = 1u << 16,
    vAll = (1u << 17) - 1u,
};

// Pairs a mask bit with matching member pointers in FactoryVoice and Params, so takeTemplate
// copies through a table rather than field by field; the int choice fields and the float fields
// need separate pointer types.
struct WholeCopy
{
    std::uint32_t bit;
    int V::*from;
    int P::*to;
};

struct RealCopy
{
    std::uint32_t bit;
    float V::*from;
    float P::*to;
};

// Together the two tables cover every bit in vAll exactly once: three whole-number fields here,
// fourteen float fields below.
constexpr WholeCopy wholeCopies[] {
    { vOsc2, &V::osc2, &P::osc2 },
    { vFilterSelect, &V::filterSelect, &P::filterSelect },
    { vWaveBank, &V::waveBank, &P::waveBank },
};

constexpr RealCopy realCopies[] {
    { vMorph, &V::morph, &P::morph },
    { vMix, &V::mix, &P::mix },
    { vCutoff, &V::cutoff, &P::cutoff },
    { vResonance, &V::resonance, &P::resonance },
    { vFilterEnv, &V::filterEnv, &P::filterEnv },
    { vAttack, &V::attack, &P::attack },
    { vDecay, &V::decay, &P::decay },
    { vSustain, &V::sustain, &P::sustain },
    { vRelease, &V::release, &P::release },
    { vPitchEnv, &V::pitchEnv, &P::pitchEnv },
    { vPitchDecay, &V::pitchDecay, &P::pitchDecay },
    { vWavePosition, &V::wavePosition, &P::wavePosition },
    { vComb, &V::comb, &P::comb },
    { vDrive, &V::drive, &P::drive },
};

// clang-format off
// ---- Rules of the voiced categories ----

constexpr Rule goaLead[] {
    // Detune repeats over three positions: k mod 3 = 0, 1, 2 gives 0.24, 0.42, 0.60. Attack
    // repeats every four positions, and glide is 0 except 0.045 on odd k.
    lineMod (&P::detune, 0.24f, 0.18f, 3), fixed (&P::sub, 0.0f), fixed (&P::filterEnv, -0.5f),
    lineMod (&P::attack, 0.012f, 0.01f, 4), lineK (&P::lfoRate, 0.17f, 0.08f), fixed (&P::lfoDepth, 0.12f),
    fixed (&P::delay, 0.26f), fixed (&P::space, 0.18f), fixed (&P::gain, 0.88f), fixed (&P::unison, 3), fixed (&P::lfoSync, 0),
    fixed (&P::lfoTarget, 2),
    fixed (&P::glide, 0.0f), fixedAt (&P::glide, oddK, 0.045f),
    fixed (&P::chorus, 0.2f),
};

// lineMod with n 3 gives delay 0.12, 0.19, 0.26 in turn. The fixedAt after it zeroes positions 0,
// 4 and 8, so k 4 (4 mod 3 = 1, 0.19) ends at 0.
constexpr Rule zaps[] {
    fixed (&P::detune, 0.0f), fixed (&P::sub, 0.0f), fixed (&P::sustain, 0.0f), fixed (&P::lfoDepth, 0.0f),
    lineMod (&P::delay, 0.12f, 0.07f, 3), fixedAt (&P::delay, only ({ 0, 4, 8 }), 0.0f),
    fixed (&P::space, 0.055f), fixedAt (&P::space, only ({ 6 }), 0.22f),
    fixed (&P::gain, 0.88f), fixed (&P::delayFeedback, 0.25f),
};

constexpr Rule atmospheres[] {
    lineMod (&P::detune, 0.16f, 0.12f, 4), fixed (&P::sub, 0.0f),
    fixed (&P::noise, 0.015f), fixedAt (&P::noise, only ({ 1 }), 0.18f), fixedAt (&P::noise, only ({ 4 }), 0.12f),
    lineMod (&P::lfoRate, 0.06f, 0.07f, 4), lineMod (&P::lfoDepth, 0.22f, 0.13f, 3), lineMod (&P::space, 0.35f, 0.1f, 3),
    fixed (&P::gain, 0.8f),
    fixed (&P::unison, 3), fixedAt (&P::unison, only ({ 1, 5 }), 1),
    fixed (&P::lfoSync, 0),
    fixed (&P::lfoTarget, 2), fixedAt (&P::lfoTarget, only ({ 1 }), 0), fixedAt (&P::lfoTarget, only ({ 5 }), 5),
    lineMod (&P::lfo2Rate, 0.07f, 0.04f, 4), fixed (&P::lfo2Depth, 0.18f),
    fixed (&P::chorus, 0.28f), fixedAt (&P::chorus, only ({ 1 }), 0.0f),
    fixed (&P::delayFeedback, 0.44f),
};

constexpr Rule stabs[] {
    fixed (&P::detune, 0.06f), fixedAt (&P::detune, only ({ 0 }), 0.38f), fixedAt (&P::detune, only ({ 2 }), 0.12f),
    fixed (&P::sub, 0.0f),
    fixed (&P::noise, 0.0f), fixedAt (&P::noise, only ({ 2 }), 0.015f), fixedAt (&P::noise, only ({ 9 }), 0.18f),
    fixed (&P::lfoDepth, 0.0f),
    fixed (&P::delay, 0.0f), fixedAt (&P::delay, only ({ 4, 6 }), 0.18f),
    fixed (&P::space, 0.07f), fixedAt (&P::space, only ({ 7 }), 0.25f),
    fixed (&P::gain, 0.88f),
    fixed (&P::unison, 1), fixedAt (&P::unison, only ({ 0, 2, 8 }), 3),
    fixed (&P::chorus, 0.0f), fixedAt (&P::chorus, only ({ 0, 8 }), 0.22f),
};

// Cutoff climbs 270 per position, from 1100 at k 0 to 3530 at k 9. The voicing neither copies nor
// scales the template cutoff, so this rule alone sets it. cycleK gives osc2 0, 1, 2, 0, …;
// filterSelect is 2 on even k and 1 on odd k.
constexpr Rule evolvingPads[] {
    fixed (&P::detune, 0.28f), fixed (&P::sub, 0.0f), lineK (&P::cutoff, 1100.0f, 270.0f), fixed (&P::filterEnv, 0.8f),
    lineMod (&P::attack, 0.6f, 0.6f, 4), fixed (&P::sustain, 0.85f), lineMod (&P::release, 2.8f, 0.6f, 3),
    lineK (&P::lfoRate, 0.045f, 0.013f), fixed (&P::lfoDepth, 0.3f), fixed (&P::delay, 0.22f), fixed (&P::space, 0.4f),
    fixed (&P::gain, 0.78f), cycleK (&P::osc2, 3), fixed (&P::unison, 3), fixed (&P::lfoSync, 0), fixed (&P::lfoTarget, 2),
    lineK (&P::lfo2Rate, 0.09f, 0.017f), fixed (&P::lfo2Depth, 0.22f), fixed (&P::lfo2Target, 0), fixed (&P::chorus, 0.38f),
    fixed (&P::filterSelect, 1), fixedAt (&P::filterSelect, evenK, 2),
    fixed (&P::waveBank, 1), lineK (&P::wavePosition, 0.0f, 0.1f),
};

constexpr Rule psyLead2[] {
    fixed (&P::detune, 0.18f), fixedAt (&P::detune, only ({ 0 }), 0.45f),
    fixed (&P::sub, 0.0f), lineMod (&P::lfoRate, 0.22f, 0.3f, 4),
    fixed (&P::lfoDepth, 0.055f), fixedAt (&P::lfoDepth, only ({ 7 }), 0.28f),
    lineMod (&P::delay, 0.13f, 0.055f, 3), fixed (&P::space, 0.09f), fixed (&P::gain, 0.88f),
    fixed (&P::unison, 1), fixedAt (&P::unison, only ({ 0, 3, 6, 8 }), 3),
    fixed (&P::lfoSync, 0),
    fixed (&P::lfoTarget, 2), fixedAt (&P::lfoTarget, only ({ 2 }), 5),
    fixed (&P::glide, 0.0f), fixedAt (&P::glide, only ({ 1 }), 0.07f), fixedAt (&P::glide, only ({ 4 }), 0.035f),
    fixed (&P::delayFeedback, 0.3f),
};

struct Voicing
{
    int category;
    const FactoryVoice* voices; // ten templates
    int rotation;               // template row = (k + rotation) mod 10
    std::uint32_t taken;        // template fields copied as they are
    float cutoffScale;          // when above 0: cutoff = template cutoff × cutoffScale
    Rules rules;
};

// Goa Lead reads row (k + 4) mod 10 of leadVoices, so k 0 takes row 4 and k 6 wraps to row 0. It
// copies every field but cutoff, filterEnv and attack, sets cutoff to 1.6 × the template's, and
// its rules supply filterEnv and attack. Evolving Pads reuses the atmosphere templates rotated by
// 3.
constexpr Voicing voicings[] {
    { categoryIndex ("Goa Lead"), leadVoices, 4, vAll & ~(vCutoff | vFilterEnv | vAttack), 1.6f, rules (goaLead) },
    { categoryIndex ("Zaps"), zapVoices, 0, vAll & ~vSustain, 0.0f, rules (zaps) },
    { categoryIndex ("Atmospheres"), atmosphereVoices, 0, vAll, 0.0f, rules (atmospheres) },
    { categoryIndex ("Stabs"), stabVoices, 0, vAll, 0.0f, rules (stabs) },
    { categoryIndex ("Evolving Pads"), atmosphereVoices, 3, vMorph | vMix | vResonance | vDecay | vPitchDecay | vDrive, 0.0f,
      rules (evolvingPads) },
    { categoryIndex ("Psy Lead II"), leadVoices, 0, vAll, 0.0f, rules (psyLead2) },
};

// clang-format on

// Output level of every sound: 12 % louder, floored at 0.72 and capped at 0.98.
constexpr float levelScale = 1.12f;
constexpr float levelFloor = 0.72f;
constexpr float levelCeiling = 0.98f;

// Fields whose bit is clear keep the defaults set just before the call. The scaling runs after the
// copies, so it replaces any copied cutoff; Goa Lead, the only entry with a scale, masks vCutoff
// out.
void takeTemplate (const FactoryVoice& voice, const Voicing& voicing, Params& p) noexcept
{
    for (const auto& c : wholeCopies)
        if (voicing.taken & c.bit)
            p.*c.to = voice.*c.from;
    for (const auto& c : realCopies)
        if (voicing.taken & c.bit)
            p.*c.to = voice.*c.from;
    if (voicing.cutoffScale > 0.0f)
        p.cutoff = voice.cutoff * voicing.cutoffScale;
}
} // namespace

template <typename Bank>
void voiceFactory (Bank& bank)
{
    for (const auto& voicing : voicings)
    {
        for (int k = 0; k < presetsPerCategory; ++k)
        {
            // Each voiced category fills one contiguous run of bank entries, starting at category
            // × presetsPerCategory.
            auto& p = bank[(size_t) (voicing.category * presetsPerCategory + k)].params;
            // The reset discards whatever earlier stages wrote to this sound, so a voiced sound
            // depends only on its template row, its mask and its rules.
            p = Params {};
            takeTemplate (voicing.voices[(k + voicing.rotation) % presetsPerCategory], voicing, p);
            applyRules (voicing.rules, k, p);
        }
    }

    // Placed after every reset so none can discard an adjustment, and before the level pass so
    // adjusted gains are scaled like all others.
    applyAdjustments (bank);

    for (auto& entry : bank)
    {
        // Gain 0.6 gives 0.672, raised to the 0.72 floor. Gain 0.88 gives 0.9856, capped at 0.98.
        // Gain 0.8 gives 0.896 and stays.
        const float g = entry.params.gain * levelScale;
        entry.params.gain = g < levelFloor ? levelFloor : std::min (levelCeiling, g);
    }
}

// The only instantiation, so the template body can stay in this file; callers must pass a
// FactoryBank to link.
template void voiceFactory<FactoryBank> (FactoryBank&);
} // namespace kv

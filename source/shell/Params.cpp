/*
 * Bridges value-index order and the field order of `kv::Params` with a table of member pointers,
 * one row per parameter. A compile-time check ties each row's id to the `specs` row of the same
 * index. `toValues` and `fromValues` walk the table in index order, copying floats directly,
 * casting choice indices, and converting the two fields whose stored numbers differ from their
 * choice index.
 */
#include "shell/Params.h"

#include <string_view>

namespace kv
{
namespace
{
// Where each value index lives in kv::Params: exactly one of the two is set.
struct FieldRef
{
    // Used only by the compile-time order check, never at run time.
    const char* id;
    // Set for a float field; the conversions test this first, and a null here means the row is a
    // choice.
    float Params::* real;
    // Set for an int field, including `unison` and `arpOctaves`, which the conversions convert
    // before this pointer is used.
    int Params::* choice;
};

// clang-format off
constexpr FieldRef fields[numParams] {
    { "morph", &Params::morph, nullptr },
    { "mix", &Params::mix, nullptr },
    { "detune", &Params::detune, nullptr },
    { "sub", &Params::sub, nullptr },
    { "noise", &Params::noise, nullptr },
    { "cutoff", &Params::cutoff, nullptr },
    { "resonance", &Params::resonance, nullptr },
    { "filterEnv", &Params::filterEnv, nullptr },
    { "attack", &Params::attack, nullptr },
    { "decay", &Params::decay, nullptr },
    { "sustain", &Params::sustain, nullptr },
    { "release", &Params::release, nullptr },
    { "lfoRate", &Params::lfoRate, nullptr },
    { "lfoDepth", &Params::lfoDepth, nullptr },
    { "drive", &Params::drive, nullptr },
    { "delay", &Params::delay, nullptr },
    { "space", &Params::space, nullptr },
    { "gain", &Params::gain, nullptr },
    { "arpGate", &Params::arpGate, nullptr },
    { "osc2", nullptr, &Params::osc2 },
    { "unison", nullptr, &Params::unison },
    { "lfoShape", nullptr, &Params::lfoShape },
    { "lfoSync", nullptr, &Params::lfoSync },
    { "arp", nullptr, &Params::arp },
    { "arpRate", nullptr, &Params::arpRate },
    { "arpOctaves", nullptr, &Params::arpOctaves },
    { "pitchEnv", &Params::pitchEnv, nullptr },
    { "pitchDecay", &Params::pitchDecay, nullptr },
    { "lfoTarget", nullptr, &Params::lfoTarget },
    { "lfo2Rate", &Params::lfo2Rate, nullptr },
    { "lfo2Depth", &Params::lfo2Depth, nullptr },
    { "lfo2Target", nullptr, &Params::lfo2Target },
    { "glide", &Params::glide, nullptr },
    { "accent", &Params::accent, nullptr },
    { "arpPattern", nullptr, &Params::arpPattern },
    { "filterMode", nullptr, &Params::filterMode },
    { "comb", &Params::comb, nullptr },
    { "chorus", &Params::chorus, nullptr },
    { "delayFeedback", &Params::delayFeedback, nullptr },
    { "lfo2Shape", nullptr, &Params::lfo2Shape },
    { "sequenceMode", nullptr, &Params::sequenceMode },
    { "filterSelect", nullptr, &Params::filterSelect },
    { "stereoWidth", &Params::stereoWidth, nullptr },
    { "lfo2Sync", nullptr, &Params::lfo2Sync },
    { "lfo2SyncRate", nullptr, &Params::lfo2SyncRate },
    { "macroTone", &Params::macroTone, nullptr },
    { "macroMotion", &Params::macroMotion, nullptr },
    { "macroSpace", &Params::macroSpace, nullptr },
    { "macroBite", &Params::macroBite, nullptr },
    { "waveBank", nullptr, &Params::waveBank },
    { "wavePosition", &Params::wavePosition, nullptr },
    { "waveSet", nullptr, &Params::waveSet },
    { "filterEnvMode", nullptr, &Params::filterEnvMode },
    { "filterAttack", &Params::filterAttack, nullptr },
    { "filterDecay", &Params::filterDecay, nullptr },
    { "filterSustain", &Params::filterSustain, nullptr },
    { "filterRelease", &Params::filterRelease, nullptr },
    { "arpLatch", nullptr, &Params::arpLatch },
    { "driveMode", nullptr, &Params::driveMode },
    { "delaySync", nullptr, &Params::delaySync },
    { "delayDivision", nullptr, &Params::delayDivision },
    { "delayMs", &Params::delayMs, nullptr },
    { "delayDamp", &Params::delayDamp, nullptr },
    { "chorusRate", &Params::chorusRate, nullptr },
    { "chorusDepth", &Params::chorusDepth, nullptr },
    { "roomDecay", &Params::roomDecay, nullptr },
    { "roomDamp", &Params::roomDamp, nullptr },
    { "roomMode", nullptr, &Params::roomMode },
    { "roomSize", &Params::roomSize, nullptr },
    { "phaserMix", &Params::phaserMix, nullptr },
    { "phaserRate", &Params::phaserRate, nullptr },
    { "phaserDepth", &Params::phaserDepth, nullptr },
    { "fxLowCut", &Params::fxLowCut, nullptr },
    { "fxHighCut", &Params::fxHighCut, nullptr },
    { "lfo1Filter", &Params::lfo1Filter, nullptr },
    { "lfo1Pitch", &Params::lfo1Pitch, nullptr },
    { "lfo1Morph", &Params::lfo1Morph, nullptr },
    { "lfo1Amp", &Params::lfo1Amp, nullptr },
    { "lfo1Pan", &Params::lfo1Pan, nullptr },
    { "lfo1FM", &Params::lfo1FM, nullptr },
    { "lfo2Filter", &Params::lfo2Filter, nullptr },
    { "lfo2Pitch", &Params::lfo2Pitch, nullptr },
    { "lfo2Morph", &Params::lfo2Morph, nullptr },
    { "lfo2Amp", &Params::lfo2Amp, nullptr },
    { "lfo2Pan", &Params::lfo2Pan, nullptr },
    { "lfo2FM", &Params::lfo2FM, nullptr },
};
// clang-format on

constexpr bool rowsMatchTable()
{
    // Compares text, so a row swapped or renamed in either table fails the assertion below.
    for (int i = 0; i < numParams; ++i)
        if (std::string_view (fields[i].id) != specs[(size_t) i].id)
            return false;
    return true;
}
static_assert (rowsMatchTable(), "every field row must name the parameter of the same value index");
} // namespace

ParamValues toValues (const Params& p) noexcept
{
    ParamValues values {};
    for (int i = 0; i < numParams; ++i)
    {
        const auto& f = fields[i];
        // A float field is copied as is. Otherwise `unison` 3 gives 1.0 and any other count gives
        // 0.0, `arpOctaves` 3 gives 2.0, and other choices give their index.
        if (f.real != nullptr)
            values[(size_t) i] = p.*f.real;
        else if (i == pidx::unison)
            values[(size_t) i] = p.unison == 3 ? 1.0f : 0.0f;
        else if (i == pidx::arpOctaves)
            values[(size_t) i] = (float) (p.arpOctaves - 1);
        else
            values[(size_t) i] = (float) (p.*f.choice);
    }
    return values;
}

// Writes into an existing record, e.g. the engine's `params` on each block, so the record is
// reused rather than built anew.
void fromValues (const ParamValues& values, Params& p) noexcept
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& f = fields[i];
        // A choice value is truncated toward zero, so 1.9 gives 1. For `unison` any value above
        // 0.5 gives 3 copies, and `arpOctaves` 2.0 gives 3.
        const float v = values[(size_t) i];
        if (f.real != nullptr)
            p.*f.real = v;
        else if (i == pidx::unison)
            p.unison = v > 0.5f ? 3 : 1;
        else if (i == pidx::arpOctaves)
            p.arpOctaves = (int) v + 1;
        else
            p.*f.choice = (int) v;
    }
}

Params fromValues (const ParamValues& values) noexcept
{
    // Starts from the member defaults, then the in-place overload overwrites every field the table
    // maps.
    Params p;
    fromValues (values, p);
    return p;
}
} // namespace kv

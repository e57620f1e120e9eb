#include "Params.h"

namespace kv
{
namespace
{
// Where each value index lives in kv::Params: exactly one of the two is set.
struct FieldRef
{
    float Params::* real;
    int Params::* choice;
};

// clang-format off
constexpr FieldRef fields[numParams] {
    { &Params::morph, nullptr }, // 0
    { &Params::mix, nullptr }, // 1
    { &Params::detune, nullptr }, // 2
    { &Params::sub, nullptr }, // 3
    { &Params::noise, nullptr }, // 4
    { &Params::cutoff, nullptr }, // 5
    { &Params::resonance, nullptr }, // 6
    { &Params::filterEnv, nullptr }, // 7
    { &Params::attack, nullptr }, // 8
    { &Params::decay, nullptr }, // 9
    { &Params::sustain, nullptr }, // 10
    { &Params::release, nullptr }, // 11
    { &Params::lfoRate, nullptr }, // 12
    { &Params::lfoDepth, nullptr }, // 13
    { &Params::drive, nullptr }, // 14
    { &Params::delay, nullptr }, // 15
    { &Params::space, nullptr }, // 16
    { &Params::gain, nullptr }, // 17
    { &Params::arpGate, nullptr }, // 18
    { nullptr, &Params::osc2 }, // 19
    { nullptr, &Params::unison }, // 20
    { nullptr, &Params::lfoShape }, // 21
    { nullptr, &Params::lfoSync }, // 22
    { nullptr, &Params::arp }, // 23
    { nullptr, &Params::arpRate }, // 24
    { nullptr, &Params::arpOctaves }, // 25
    { &Params::pitchEnv, nullptr }, // 26
    { &Params::pitchDecay, nullptr }, // 27
    { nullptr, &Params::lfoTarget }, // 28
    { &Params::lfo2Rate, nullptr }, // 29
    { &Params::lfo2Depth, nullptr }, // 30
    { nullptr, &Params::lfo2Target }, // 31
    { &Params::glide, nullptr }, // 32
    { &Params::accent, nullptr }, // 33
    { nullptr, &Params::arpPattern }, // 34
    { nullptr, &Params::filterMode }, // 35
    { &Params::comb, nullptr }, // 36
    { &Params::chorus, nullptr }, // 37
    { &Params::delayFeedback, nullptr }, // 38
    { nullptr, &Params::lfo2Shape }, // 39
    { nullptr, &Params::sequenceMode }, // 40
    { nullptr, &Params::filterSelect }, // 41
    { &Params::stereoWidth, nullptr }, // 42
    { nullptr, &Params::lfo2Sync }, // 43
    { nullptr, &Params::lfo2SyncRate }, // 44
    { &Params::macroTone, nullptr }, // 45
    { &Params::macroMotion, nullptr }, // 46
    { &Params::macroSpace, nullptr }, // 47
    { &Params::macroBite, nullptr }, // 48
    { nullptr, &Params::waveBank }, // 49
    { &Params::wavePosition, nullptr }, // 50
    { nullptr, &Params::waveSet }, // 51
    { nullptr, &Params::filterEnvMode }, // 52
    { &Params::filterAttack, nullptr }, // 53
    { &Params::filterDecay, nullptr }, // 54
    { &Params::filterSustain, nullptr }, // 55
    { &Params::filterRelease, nullptr }, // 56
    { nullptr, &Params::arpLatch }, // 57
    { nullptr, &Params::driveMode }, // 58
    { nullptr, &Params::delaySync }, // 59
    { nullptr, &Params::delayDivision }, // 60
    { &Params::delayMs, nullptr }, // 61
    { &Params::delayDamp, nullptr }, // 62
    { &Params::chorusRate, nullptr }, // 63
    { &Params::chorusDepth, nullptr }, // 64
    { &Params::roomDecay, nullptr }, // 65
    { &Params::roomDamp, nullptr }, // 66
    { nullptr, &Params::roomMode }, // 67
    { &Params::roomSize, nullptr }, // 68
    { &Params::phaserMix, nullptr }, // 69
    { &Params::phaserRate, nullptr }, // 70
    { &Params::phaserDepth, nullptr }, // 71
    { &Params::fxLowCut, nullptr }, // 72
    { &Params::fxHighCut, nullptr }, // 73
    { &Params::lfo1Filter, nullptr }, // 74
    { &Params::lfo1Pitch, nullptr }, // 75
    { &Params::lfo1Morph, nullptr }, // 76
    { &Params::lfo1Amp, nullptr }, // 77
    { &Params::lfo1Pan, nullptr }, // 78
    { &Params::lfo1FM, nullptr }, // 79
    { &Params::lfo2Filter, nullptr }, // 80
    { &Params::lfo2Pitch, nullptr }, // 81
    { &Params::lfo2Morph, nullptr }, // 82
    { &Params::lfo2Amp, nullptr }, // 83
    { &Params::lfo2Pan, nullptr }, // 84
    { &Params::lfo2FM, nullptr }, // 85
};
// clang-format on
} // namespace

ParamValues toValues (const Params& p) noexcept
{
    ParamValues values {};
    for (int i = 0; i < numParams; ++i)
    {
        const auto& f = fields[i];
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

void fromValues (const ParamValues& values, Params& p) noexcept
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& f = fields[i];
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
    Params p;
    fromValues (values, p);
    return p;
}
} // namespace kv

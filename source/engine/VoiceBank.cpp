#include "engine/VoiceBank.h"

#include <algorithm>
#include <cmath>

namespace kv
{
void VoiceLanes::clear (int i) noexcept
{
    constexpr double osc1Start[maxCopies] { 0.0, 0.21, 0.47 };
    constexpr double osc2Start[maxCopies] { 0.13, 0.38, 0.69 };
    for (int j = 0; j < maxCopies; ++j)
    {
        osc1Phase[j][i] = osc1Start[j];
        osc2Phase[j][i] = osc2Start[j];
        osc1Step[j][i] = 0.0;
        osc2Step[j][i] = 0.0;
        bandLevel[j][i] = 0;
    }
    subPhase[i] = 0.0;
    subStep[i] = 0.0;
    filterG[i] = 0.1f;
    filterH[i] = 1.0f;
    for (int stage = 0; stage < 2; ++stage)
        for (int n = 0; n < 2; ++n)
        {
            filterMain[stage][n][i] = 0.0f;
            filterSide[stage][n][i] = 0.0f;
        }
    combWrite[i] = 0;
    combDelay[i] = 2;
}

VoiceBank::VoiceBank() noexcept
{
    reset();
}

void VoiceBank::reset() noexcept
{
    for (int i = 0; i < size; ++i)
        clear (i);
    startCounter = 0;
    soundingBits = 0;
}

void VoiceBank::clear (int i) noexcept
{
    voiceRecords[i] = Voice {};
    laneState.clear (i);
    std::fill_n (comb (i), Voice::combLength, 0.0f);
    soundingBits &= ~(1u << i);
}

void VoiceBank::idle (int i) noexcept
{
    clear (i);
}

int VoiceBank::start (int channel, int note, float velocity) noexcept
{
    int chosen = -1;
    for (int i = 0; i < size && chosen < 0; ++i)
        if (! voiceRecords[i].sounding())
            chosen = i;
    if (chosen < 0)
    {
        chosen = 0;
        for (int i = 1; i < size; ++i)
            if (voiceRecords[i].startOrder < voiceRecords[chosen].startOrder)
                chosen = i;
    }

    // An idle voice is already cleared (idle and reset clear it); a stolen one is not.
    if (voiceRecords[chosen].sounding())
        clear (chosen);
    auto& v = voiceRecords[chosen];
    v = Voice {};
    v.note = note;
    v.channel = channel;
    v.velocity = velocity;
    v.startOrder = ++startCounter;
    v.gate = true;
    v.pitch = (float) note;
    v.pitchZap = 1.0f;
    v.filterEnvValue = 1.0f;
    v.ampEnv = { Envelope::attack, 0.0f, 0.0f, 0 };
    v.filterEnv = { Envelope::attack, 0.0f, 0.0f, 0 };
    soundingBits |= 1u << chosen;
    return chosen;
}

void VoiceBank::release (int i, double sampleRate, float ampSeconds, float filterSeconds) noexcept
{
    auto& v = voiceRecords[i];
    v.gate = false;
    auto fade = [sampleRate] (Envelope& env, float seconds) {
        if (env.stage == Envelope::idle || env.stage == Envelope::release)
            return;
        env.stage = Envelope::release;
        env.releaseSamples = (int) std::ceil (std::max ((double) seconds * sampleRate, 1.0));
        env.releaseStep = env.level / (float) env.releaseSamples;
    };
    fade (v.ampEnv, ampSeconds);
    fade (v.filterEnv, filterSeconds);
}

void VoiceBank::retarget (int i, int note, float velocity, float accent) noexcept
{
    auto& v = voiceRecords[i];
    v.note = note;
    v.velocity = velocity;
    v.accentFlag = accent;
    v.controlCounter = 0; // the new pitch target and filter values apply from this sample
}

VoiceSnapshot VoiceBank::voice (int i) const noexcept
{
    VoiceSnapshot s;
    static_cast<Voice&> (s) = voiceRecords[i];
    const auto& l = laneState;
    for (int j = 0; j < Voice::maxCopies; ++j)
    {
        s.osc1Phase[j] = l.osc1Phase[j][i];
        s.osc2Phase[j] = l.osc2Phase[j][i];
        s.osc1Step[j] = l.osc1Step[j][i];
        s.osc2Step[j] = l.osc2Step[j][i];
    }
    s.subPhase = l.subPhase[i];
    s.subStep = l.subStep[i];
    s.filterG = l.filterG[i];
    s.filterH = l.filterH[i];
    for (int stage = 0; stage < 2; ++stage)
        for (int n = 0; n < 2; ++n)
        {
            s.filterMain[stage][n] = l.filterMain[stage][n][i];
            s.filterSide[stage][n] = l.filterSide[stage][n][i];
        }
    s.combWrite = (unsigned) l.combWrite[i];
    s.combBuffer = combRings.data() + i * Voice::combLength;
    return s;
}
} // namespace kv

/*
 * Keeps each voice's record, lane state and comb ring in step. `start` takes the first idle voice
 * or steals the one with the smallest start order, and a stolen voice is cleared first. `release`
 * turns both envelopes into linear fades, `retarget` changes the note without a new attack, and
 * `idle` and `reset` clear voices. `clear` and `start` update the sounding mask and the count
 * together, so the count always equals the set bits. `voice` and `voices` gather a voice's
 * scattered lane fields into one snapshot.
 */
#include "engine/VoiceBank.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace kv
{
void VoiceLanes::clear (int i) noexcept
{
    // Both envelopes share the Envelopes layout, so one loop clears the amp and filter fields
    // alike.
    for (auto* env : { &amp, &filter })
    {
        env->stage[i] = Envelope::idle;
        env->level[i] = 0.0f;
        env->releaseStep[i] = 0.0f;
        env->releaseSamples[i] = 0;
    }
    velocity[i] = 0.0f;
    target[i] = -1.0f;
    pitch[i] = 60.0f;
    pitchZap[i] = 1.0f;
    filterEnvValue[i] = 1.0f;
    controlCounter[i] = 0;
    frequency[i] = 440.0;
    // Each unison copy gets its own start phase, so the copies do not begin aligned.
    constexpr double osc1Start[maxCopies] { 0.0, 0.21, 0.47 };
    constexpr double osc2Start[maxCopies] { 0.13, 0.38, 0.69 };
    for (int j = 0; j < maxCopies; ++j)
    {
        osc1Phase[j][i] = osc1Start[j];
        osc2Phase[j][i] = osc2Start[j];
        osc1Step[j][i] = 0.0;
        osc2Step[j][i] = 0.0;
        osc1StepInverse[j][i] = std::numeric_limits<float>::infinity(); // of step 0, as osc::stepInverse gives it
        osc2StepInverse[j][i] = std::numeric_limits<float>::infinity();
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
    // Two samples is the smallest delay the control-rate update clamps to.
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
    soundingVoices = 0;
}

void VoiceBank::clear (int i) noexcept
{
    voiceRecords[i] = Voice {};
    laneState.clear (i);
    std::fill_n (comb (i), Voice::combLength, 0.0f);
    // Subtracts 1 only if bit i was set, so clearing an idle voice again leaves the count
    // unchanged.
    soundingVoices -= (int) ((soundingBits >> i) & 1u);
    soundingBits &= ~(1u << i);
}

void VoiceBank::idle (int i) noexcept
{
    clear (i);
}

int VoiceBank::start (int channel, int note, float velocity) noexcept
{
    int chosen = -1;
    // Idle voices are searched in index order, so the lowest idle index wins.
    for (int i = 0; i < size && chosen < 0; ++i)
        if (! sounding (i))
            chosen = i;
    if (chosen < 0)
    {
        // The strict comparison keeps the lowest index on a tie: with start orders 5, 3, 3, voice
        // 1 is stolen.
        chosen = 0;
        for (int i = 1; i < size; ++i)
            if (voiceRecords[i].startOrder < voiceRecords[chosen].startOrder)
                chosen = i;
    }

    // An idle voice is already cleared (idle and reset clear it); a stolen one is not.
    if (sounding (chosen))
        clear (chosen);
    auto& v = voiceRecords[chosen];
    v = Voice {};
    v.note = note;
    v.channel = channel;
    // Pre-increment, so the first start gets 1. A cleared record's 0 is then below every started
    // voice's order.
    v.startOrder = ++startCounter;
    v.gate = true;
    auto& l = laneState;
    l.velocity[chosen] = velocity;
    l.target[chosen] = (float) note;
    l.pitch[chosen] = (float) note;
    l.amp.stage[chosen] = Envelope::attack;
    l.filter.stage[chosen] = Envelope::attack;
    // Adds 1 only when the bit was clear, which keeps the count equal to the number of set bits.
    soundingVoices += (int) (((soundingBits >> chosen) & 1u) ^ 1u);
    soundingBits |= 1u << chosen;
    return chosen;
}

void VoiceBank::release (int i, double sampleRate, float ampSeconds, float filterSeconds) noexcept
{
    voiceRecords[i].gate = false;
    auto fade = [i, sampleRate] (VoiceLanes::Envelopes& env, float seconds) {
        // An idle or already releasing envelope is left alone, so a repeated release does not
        // restart its fade.
        if (env.stage[i] == Envelope::idle || env.stage[i] == Envelope::release)
            return;
        env.stage[i] = Envelope::release;
        // At least one sample. For example, 0.1 s at 48000 Hz gives 4800 samples, and a level of
        // 0.8 then falls by 0.8 / 4800 per sample. 0 s gives one sample.
        env.releaseSamples[i] = (int) std::ceil (std::max ((double) seconds * sampleRate, 1.0));
        env.releaseStep[i] = env.level[i] / (float) env.releaseSamples[i];
    };
    fade (laneState.amp, ampSeconds);
    fade (laneState.filter, filterSeconds);
}

void VoiceBank::retarget (int i, int note, float velocity, float accent) noexcept
{
    auto& v = voiceRecords[i];
    v.note = note;
    v.accentFlag = accent;
    laneState.velocity[i] = velocity;
    laneState.target[i] = (float) note;
    laneState.controlCounter[i] = 0; // the new pitch target and filter values apply from this sample
}

VoiceSnapshot VoiceBank::voice (int i) const noexcept
{
    VoiceSnapshot s;
    // Copies the Voice part of the snapshot: note, channel, start order, gate and accent.
    static_cast<Voice&> (s) = voiceRecords[i];
    const auto& l = laneState;
    s.velocity = l.velocity[i];
    s.filterEnvValue = l.filterEnvValue[i];
    s.pitchZap = l.pitchZap[i];
    s.pitch = l.pitch[i];
    s.frequency = l.frequency[i];
    s.controlCounter = l.controlCounter[i];
    s.ampEnv = { l.amp.stage[i], l.amp.level[i], l.amp.releaseStep[i], l.amp.releaseSamples[i] };
    s.filterEnv = { l.filter.stage[i], l.filter.level[i], l.filter.releaseStep[i], l.filter.releaseSamples[i] };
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
    // Points into the bank's own rings rather than copying them, so it reads the live ring for as
    // long as the bank exists.
    s.combBuffer = combRings.data() + i * Voice::combLength;
    return s;
}

std::array<VoiceSnapshot, VoiceBank::size> VoiceBank::voices() const noexcept
{
    std::array<VoiceSnapshot, size> all;
    for (int i = 0; i < size; ++i)
        all[(size_t) i] = voice (i);
    return all;
}
} // namespace kv

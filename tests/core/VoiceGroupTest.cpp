// Voices advanced side by side (envelopes, glide, zap, control counters and the control-rate
// updates of the voices due together) end exactly where the same voices advanced one at a
// time end: lanes must not leak into each other, voices not due keep their control values,
// the stage ends, which every lane computes, land only on the lanes that reach them, and
// the voices reported due or ended are exactly those.

#include "engine/VoiceBank.h"
#include "engine/VoiceSample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
using kv::Envelope;

struct EnvelopeState
{
    int stage;
    float level;
    float releaseStep;
    int releaseSamples;
};

// One state per lane of an eight: mid-segment and on the sample each segment ends.
constexpr EnvelopeState envelopeStates[8] {
    { Envelope::attack, 0.2f, 0.0f, 0 },      { Envelope::attack, 0.99999f, 0.0f, 0 },  // the attack ends
    { Envelope::decay, 0.8f, 0.0f, 0 },       { Envelope::decay, 0.6000001f, 0.0f, 0 }, // reaches the sustain
    { Envelope::sustain, 0.3f, 0.0f, 0 },     { Envelope::release, 0.5f, 0.01f, 50 },
    { Envelope::release, 0.005f, 0.01f, 40 }, // reaches zero
    { Envelope::release, 0.3f, 0.001f, 1 },   // its last sample
};

// Sixteen started voices, each in its own state; voices whose counter is a multiple of 16
// are due a control update. Voices not due hold control values no update would give.
// With `held`, every amplitude envelope holds its sustain (each at its own level), as under
// held notes.
std::unique_ptr<kv::VoiceBank> busyBank (bool held)
{
    auto bank = std::make_unique<kv::VoiceBank>();
    auto& L = bank->lanes();
    for (int i = 0; i < kv::VoiceBank::size; ++i)
    {
        bank->start (1 + i % 3, 30 + 5 * i, 0.3f + 0.04f * (float) i);
        bank->record (i).accentFlag = i % 2 == 0 ? 1.0f : 0.0f;
        const EnvelopeState heldState { Envelope::sustain, 0.1f + 0.03f * (float) i, 0.0f, 0 };
        const auto& a = held ? heldState : envelopeStates[i % 8];
        const auto& f = envelopeStates[(i + 3) % 8];
        L.amp.stage[i] = a.stage;
        L.amp.level[i] = a.level;
        L.amp.releaseStep[i] = a.releaseStep;
        L.amp.releaseSamples[i] = a.releaseSamples;
        L.filter.stage[i] = f.stage;
        L.filter.level[i] = f.level;
        L.filter.releaseStep[i] = f.releaseStep;
        L.filter.releaseSamples[i] = f.releaseSamples;
        L.pitch[i] = L.target[i] - 3.5f + 0.25f * (float) i; // mid-glide
        L.pitchZap[i] = 0.1f + 0.05f * (float) i;
        L.filterEnvValue[i] = 0.9f - 0.05f * (float) i;
        L.controlCounter[i] = i % 3 == 0 ? 32 * (i + 1) : 7 + i;
        L.filterG[i] = 0.123f;
        L.filterH[i] = 0.456f;
        L.combDelay[i] = 77;
        for (int j = 0; j < kv::VoiceLanes::maxCopies; ++j)
            L.osc1Step[j][i] = L.osc2Step[j][i] = 0.0123;
    }
    return bank;
}

kv::VoiceFrame busyFrame (bool filterAdsr, int unison)
{
    kv::Params p;
    p.unison = unison;
    p.detune = 0.6f;
    p.osc2 = 2;
    p.pitchEnv = 12.0f;
    p.attack = 0.01f;
    p.decay = 0.05f;
    p.sustain = 0.6f;
    p.filterEnvMode = filterAdsr ? 1 : 0;
    p.filterAttack = 0.02f;
    p.filterDecay = 0.1f;
    p.filterSustain = 0.6f;
    p.resonance = 0.6f;
    p.filterEnv = 3.0f;
    p.macroTone = 0.2f;
    p.accent = 0.5f;
    kv::ModFrame mod;
    mod.sums[kv::ModFrame::filter] = -0.1f;
    mod.sums[kv::ModFrame::pitch] = 0.05f;
    mod.sums[kv::ModFrame::amplitude] = 0.2f;
    static const float bend[16] { 0.5f, -2.0f, 1.25f };
    return kv::formVoiceFrame (p, mod, { 48000.0, bend, 900.0f, 0.3f, 0.2f, 0.0f, 0, 0, 1.0f, 0.9995f, 0.999f, 0.01f });
}
} // namespace

TEST (VoiceGroups, AdvanceExactlyAsOneVoiceAtATime)
{
    struct Case
    {
        bool filterAdsr;
        int unison;
        uint32_t active;
        bool held = false;
    };
    const Case cases[] {
        { false, 1, 0xffffu },              // two full eights, legacy filter decay
        { true, 3, 0xffffu },               // filter ADSR, three copies
        { true, 1, (1u << 1) | (1u << 3) }, // one four; voice 3 due alone
        { false, 3, 0x0205u },              // voices 0, 2 and 9: 0 and 9 due, in different eights
        { true, 3, 0x0ff0u },               // the middle eight, split over both eights
        { true, 1, 0xffffu, true },         // every voice held; the filter envelopes in every stage
        { false, 3, 0x00f0u, true },        // one held four
    };
    uint32_t endedInSomeCase = 0;
    for (const auto& c : cases)
    {
        const auto f = busyFrame (c.filterAdsr, c.unison);
        auto grouped = busyBank (c.held);
        auto single = busyBank (c.held);
        const auto before = single->voices();

        float gains[kv::VoiceBank::size] {};
        const auto began = kv::beginVoiceLanes (*grouped, c.active, f, gains);

        uint32_t expectedDue = 0, expectedEnded = 0;
        for (int i = 0; i < kv::VoiceBank::size; ++i)
        {
            if ((c.active & (1u << i)) == 0)
                continue;
            if (single->lanes().controlCounter[i] % 16 == 0)
                expectedDue |= 1u << i;
            EXPECT_EQ (gains[i], kv::beginVoiceSample (*single, i, f, [] {})) << "voice " << i;
            if (! single->sounding (i))
                expectedEnded |= 1u << i;
        }
        EXPECT_EQ (began.due, expectedDue);
        EXPECT_NE (began.due, 0u) << "the case must exercise the control update";
        EXPECT_EQ (began.ended, expectedEnded) << "active " << std::hex << c.active;
        endedInSomeCase |= expectedEnded;

        for (int i = 0; i < kv::VoiceBank::size; ++i)
        {
            const auto g = grouped->voice (i);
            const auto s = single->voice (i);
            EXPECT_EQ (g.ampEnv.stage, s.ampEnv.stage) << "voice " << i;
            EXPECT_EQ (g.filterG, s.filterG) << "voice " << i;
            EXPECT_EQ (g.frequency, s.frequency) << "voice " << i;
            if ((c.active & (1u << i)) == 0)
                continue;
            // The envelopes as the plain step of one envelope leaves them.
            auto expectStep = [i] (kv::Envelope env, const kv::Envelope& after, const kv::EnvelopeSteps& steps) {
                kv::advanceEnvelope (env, steps);
                EXPECT_EQ (after.stage, env.stage) << "voice " << i;
                EXPECT_EQ (after.level, env.level) << "voice " << i;
                EXPECT_EQ (after.releaseSamples, env.releaseSamples) << "voice " << i;
            };
            expectStep (before[(size_t) i].ampEnv, g.ampEnv, f.amp);
            if (c.filterAdsr)
                expectStep (before[(size_t) i].filterEnv, g.filterEnv, f.filter);
        }
        // Every lane of every voice, bit for bit (the lanes are plain arrays without padding).
        EXPECT_EQ (std::memcmp (&grouped->lanes(), &single->lanes(), sizeof (kv::VoiceLanes)), 0) << "active " << std::hex << c.active;
    }
    EXPECT_NE (endedInSomeCase, 0u) << "the cases must end a voice's envelope";
}

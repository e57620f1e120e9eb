#pragma once
// kv::Engine: the sixteen-voice synthesizer. It owns the voices, the per-channel
// held-note tables, its own quarter-note clock, the modulation and effect state, and
// renders one stereo sample per `render` call so every MIDI event lands on its sample (or
// the run of samples between two events in one call).
//
// Threading: audio thread only. The processor writes `params` once per block and then
// calls `paramsChanged`, calls `transport` once per block and routes MIDI between
// samples; nothing here locks, allocates after `prepare`, or throws.

#include "engine/Effects.h"
#include "engine/Lfo.h"
#include "engine/ModFrame.h"
#include "engine/ModRoutes.h"
#include "engine/VoiceBank.h"
#include "engine/VoiceSample.h"
#include "shell/Params.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kv
{
class Engine
{
public:
    static constexpr int numVoices = VoiceBank::size;
    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;
    static constexpr int controlInterval = 16;
    static constexpr int melodyChannel = 16;
    static constexpr int64_t noStep = std::numeric_limits<int64_t>::min();

    Engine();

    void prepare (double newSampleRate);
    void reset();

    void noteOn (int channel, int note, float velocity);
    void noteOff (int channel, int note);
    void sustainPedal (int channel, bool down);
    void panic (int channel, bool hard);
    // Starts a note on a free voice (else the oldest) and returns the voice's index.
    int startVoice (int channel, int note, float velocity) noexcept;

    // Adds one stereo sample into left and right.
    void render (float& left, float& right);
    // Writes the next `numSamples` stereo samples into left and right: the samples `render`
    // would add one by one into zeros, bit for bit, without a call per sample.
    void render (float* left, float* right, int numSamples) noexcept;

    // Call after writing `params`, before the next `render`: the values formed from them
    // and the tempo (LFO steps, routing, the movement clock's step, the voices' and the
    // effects' settings) are checked and formed again, and smoothed values that had
    // arrived start toward their targets, at the next sample, instead of comparing the
    // whole record every sample (the check also runs every 16 samples, so a write without
    // the call is late, not lost).
    // `prepare`, `reset` and `transport` do the same.
    void paramsChanged() noexcept { paramsMoved = true; }

    // Host clock, once per block: tempo (already clamped), position, playing flag.
    void transport (double bpm, double ppq, bool playing, bool ppqValid);

    // ---- movement layer: held notes, step clock, arpeggiator, sequencer ----
    // (Movement.cpp, Arpeggiator.cpp, Sequencer.cpp, GeneratedChord.cpp; the figures
    // are kv::patterns in Patterns.h, the step lengths in StepClock.h)
    int currentMovementMode() const noexcept;
    bool hasHeld() const noexcept;
    bool hasPhysicalHeld() const noexcept;
    void triggerArp (int64_t step);
    void triggerSequence (int64_t step);
    // Melody Lab voices on channel 16: starts up to four notes together, or with
    // legato glides the group already sounding onto them; count 0 silences the group.
    void generatedChord (const std::array<int, 4>& notes, int count, float velocity, bool legato, float accent);
    // Moves a sounding voice to a new note without a new attack (slides, legato).
    void retargetVoice (int voice, int note, float velocity, float accent) noexcept;
    // Held entries in held order: notes ascending, channels ascending within a note.
    int heldCount() const noexcept;
    bool heldEntry (int index, int& note, int& channel, float& velocity) const noexcept;
    // A clock position this close below a step boundary (in steps) counts as on it, so
    // a boundary that falls exactly on a sample is not lost to rounding in the clock.
    static constexpr double stepTolerance = 1.0e-8;

    // Voice helpers shared by the note handlers and the movement layer.
    void releaseVoice (int voice) noexcept;
    void releaseMovementNote() noexcept;
    bool movementOn() const noexcept { return params.sequenceMode != 0 || params.arp != 0; }

    // ---- state (plain members: the processor and the tests read them directly) ----
    Params params;
    float heldVelocity[numChannels][numNotes] {};
    bool released[numChannels][numNotes] {};
    bool sustain[numChannels] {};
    float pitchBend[numChannels] {};

    double sampleRate = 48000.0;
    double tempo = 145.0;
    double lastPpq = 0.0;

    int movementNote = -1;
    int movementChannel = 1;
    int movementMode = 0;
    int64_t lastStep = noStep;
    bool slideArmed = false;
    bool latchActive = false;

    uint64_t sampleCounter = 0;
    uint32_t randomState = 0x87654321u;
    uint32_t randomState2 = 0x456789abu;

    // ---- modulation: LFOs, smoothing, wavetable crossfades ----
    double lfo1Phase = 0.0;
    double lfo2Phase = 0.0;
    float lfo1Hold = 0.0f;
    float lfo2Hold = 0.0f;
    float smoothSlow = 0.0013879f; // 15 ms and 10 ms at 48 kHz until `prepare` sets the rate
    float smoothFast = 0.0020811f;
    float cutoffSmooth = 1800.0f;
    float gainSmooth = 0.65f;
    float widthSmooth = 1.0f;
    float morphSmooth = 0.15f;
    float positionSmooth = 0.0f;
    float bankSmooth = 0.0f;
    int family = 0;
    int previousFamily = 0;
    float familyFade = 1.0f;

    // ---- voice coefficients shared by all voices, recomputed every 16 samples (VoiceRender.cpp) ----
    float decayCoeff = 1.0f;      // per-sample factor of the legacy filter envelope
    float pitchDecayCoeff = 1.0f; // per-sample factor of the pitch zap
    float glideCoeff = 1.0f;      // share of the way to the note per sample; 1 jumps
    // The decay, pitch decay and glide times and the rate the three were formed from (rate
    // 0: not yet formed).
    float coefficientsTimes[3] {};
    double coefficientsRate = 0.0;

    // ---- effects chain ----
    Effects effects;

    // The parameter values, tempo and rate that the values formed from them (LFO steps,
    // routing, the movement clock's step, the voices' settings, the effects' settings)
    // were last formed from.
    struct ModulationInputs
    {
        Params params;
        double tempo = -1.0; // no real tempo: the first sample forms them
        double sampleRate = 0.0;
        // Takes the current values; true when any differs from the last ones.
        bool update (const Params& p, double bpm, double rate) noexcept;
    };

    // The voices, read-only outside the engine.
    const VoiceBank& voiceBank() const noexcept { return voices; }

private:
    void resetState() noexcept; // all but the effects' lines and state
    void jumpSmoothedValues() noexcept;

    void beginSample() noexcept;                            // a sample's work ahead of the voices, in both forms
    void renderSample (float& left, float& right) noexcept; // the body of the one-sample form
    void renderOne (float& left, float& right) noexcept;    // the one-sample form, built per instruction set

    // Per-sample stages, each in the file of its subsystem.
    void advanceMovement() noexcept; // Movement.cpp
    // No arpeggiator or sequencer, none just switched off, no latch to let go: the
    // movement stage only moves its clock.
    bool movementIdle() const noexcept { return (params.sequenceMode | params.arp | movementMode | (int) latchActive) == 0; }
    // The LFO phases every sample; the routed LFOs and the smoothed values only where they
    // have work (Modulation.cpp). Inlined into the render.
    KV_LANE_INLINE void advanceModulation (bool recheck) noexcept
    {
        advanceLfo (lfo1Phase, lfo1Hold, randomState, lfo1Step);
        advanceLfo (lfo2Phase, lfo2Hold, randomState2, lfo2Step);
        if (routing.lfo1On || routing.lfo2On)
            applyLfos();
        if (recheck || ! smoothingSettled)
            advanceSmoothing();
    }
    void applyLfos() noexcept;
    void advanceSmoothing() noexcept;    // Modulation.cpp
    void formModulationRates() noexcept; // Modulation.cpp
    // Everything formed from the parameters, the tempo and the sample rate alone: called
    // where `modulationInputs` saw one of them move.
    void formFromParams() noexcept;                                        // Modulation.cpp
    void lockLfoPhases (double ppq, bool playing, bool ppqValid) noexcept; // Modulation.cpp
    void advanceFamilyFade() noexcept;                                     // VoiceRender.cpp
    // The family fade has work: a fade runs, or the set asks for another family (a set
    // out of range asks every sample, and the fade finds it already playing).
    bool familyFadeDue() const noexcept { return familyFade < 1.0f || params.waveSet != family; }
    void updateEngineCoefficients() noexcept;                                     // VoiceRender.cpp
    void renderVoices (const ModFrame& frame, float& sumL, float& sumR) noexcept; // VoiceRender.cpp

    ModulationInputs modulationInputs;
    bool paramsMoved = true; // the first sample forms everything
    ModRouting routing;
    // This sample's modulation sums and effect amounts. With neither LFO routed it is the
    // same every sample, formed with the routing.
    ModFrame currentFrame;
    bool smoothingSettled = false; // a step of the smoothed values would leave them as they are
    double lfo1Step = 0.0;         // LFO phase increments per sample
    double lfo2Step = 0.0;
    double beatsPerSample = 0.0; // the movement clock's step
    // Settings with the parameters; the fields the stages read, each sample in which a voice
    // sounds; those only control updates read, each sample in which a voice is due one.
    VoiceFrame voiceFrame;
    VoiceBank voices;
};

// Inlined into the render, itself built for each instruction set, so the comparison runs
// thirty-two bytes at a time where AVX2 is there. The whole record, bitwise: simpler than
// picking out the thirty fields the rates and routing read, and any move of any parameter
// (a block's new values at most) only forms them once more.
__attribute__ ((always_inline)) inline bool Engine::ModulationInputs::update (const Params& p, double bpm, double rate) noexcept
{
    using Lanes = uint32_t __attribute__ ((vector_size (32)));
    static_assert (sizeof (Params) % sizeof (uint32_t) == 0 && sizeof (Params) >= sizeof (Lanes));
    constexpr size_t wholeLanes = sizeof (Params) / sizeof (Lanes);
    const auto* now = reinterpret_cast<const unsigned char*> (&p);
    const auto* last = reinterpret_cast<const unsigned char*> (&params);
    Lanes diff {};
#pragma GCC unroll 32
    for (size_t i = 0; i < wholeLanes; ++i)
    {
        Lanes x, y;
        std::memcpy (&x, now + i * sizeof (Lanes), sizeof (Lanes));
        std::memcpy (&y, last + i * sizeof (Lanes), sizeof (Lanes));
        diff |= x ^ y;
    }
    // The last bytes, as the final thirty-two (overlapping the loop's last lanes).
    if constexpr (sizeof (Params) % sizeof (Lanes) != 0)
    {
        Lanes x, y;
        std::memcpy (&x, now + sizeof (Params) - sizeof (Lanes), sizeof (Lanes));
        std::memcpy (&y, last + sizeof (Params) - sizeof (Lanes), sizeof (Lanes));
        diff |= x ^ y;
    }
    uint64_t quarters[4];
    std::memcpy (quarters, &diff, sizeof (quarters));
    const bool changed = (quarters[0] | quarters[1] | quarters[2] | quarters[3]) != 0 || std::memcmp (&bpm, &tempo, sizeof (double)) != 0 ||
                         std::memcmp (&rate, &sampleRate, sizeof (double)) != 0;
    if (changed)
    {
        params = p;
        tempo = bpm;
        sampleRate = rate;
    }
    return changed;
}

// Inlined into the render, itself built for each instruction set. An LFO that reaches no
// target contributes 0 whatever its value; its sine is skipped. With neither routed, the
// frame formed with the routing stands and this is not called. Two routed sines are
// formed side by side, each lane as `lfoValue` forms it alone; only the sums move here,
// the effect amounts stay as the routing set them.
KV_LANE_INLINE void Engine::applyLfos() noexcept
{
    float lfo1, lfo2;
    if (routing.lfo1On && routing.lfo2On && params.lfoShape == lfoSine && params.lfo2Shape == lfoSine)
    {
        const auto sines = fast::sinTurns (lfo1Phase, lfo2Phase);
        lfo1 = (float) sines[0];
        lfo2 = (float) sines[1];
    }
    else
    {
        lfo1 = routing.lfo1On ? lfoValue (params.lfoShape, lfo1Phase, lfo1Hold) : 0.0f;
        lfo2 = routing.lfo2On ? lfoValue (params.lfo2Shape, lfo2Phase, lfo2Hold) : 0.0f;
    }
    applyLfoValues (routing, lfo1, lfo2, currentFrame);
}
} // namespace kv

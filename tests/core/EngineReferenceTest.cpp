// The engine against the frozen scalar engine (tests/reference, namespace kvref): the
// same scenes rendered side by side through the public note and parameter calls must
// match at 90 dB signal-to-error or better. The scenes cover every filter and
// oscillator mode, unison, noise with voices ending (the shared generator's draw order),
// sample-and-hold, every effect, the movement layer, voice stealing and every factory
// program holding a chord.

#include "WorstCaseScene.h"
#include "engine/Engine.h"
#include "refengine/Engine.h"
#include "sounds/FactoryBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double minimumSnrDb = 90.0;
constexpr int blockSize = 512;
constexpr double hostTempo = 140.0;

// Both engines driven in lock step: every call in a script reaches each of them.
struct EnginePair
{
    kv::Engine live;
    kvref::Engine frozen;

    template <typename Call> void each (Call&& call)
    {
        call (live);
        call (frozen);
    }

    void params (const std::function<void (kv::Params&)>& change)
    {
        change (live.params);
        live.paramsChanged();
        change (frozen.params);
    }

    void noteOn (int note, float velocity = 0.8f, int channel = 1)
    {
        each ([&] (auto& e) { e.noteOn (channel, note, velocity); });
    }

    void noteOff (int note, int channel = 1)
    {
        each ([&] (auto& e) { e.noteOff (channel, note); });
    }
};

struct Comparison
{
    double signal = 0.0;
    double error = 0.0;

    double snrDb() const
    {
        if (error == 0.0)
            return std::numeric_limits<double>::infinity();
        return 10.0 * std::log10 (signal / error);
    }
};

using Script = std::function<void (EnginePair&, int sample)>;

// Renders both engines sample by sample with a host transport every block, running the
// script before each sample.
Comparison renderBoth (double sampleRate, const std::function<void (kv::Params&)>& setup, const Script& script, int samples)
{
    EnginePair pair;
    pair.params (setup);
    pair.each ([&] (auto& e) { e.prepare (sampleRate); });

    Comparison c;
    for (int n = 0; n < samples; ++n)
    {
        if (n % blockSize == 0)
        {
            const double ppq = n * hostTempo / (60.0 * sampleRate);
            pair.each ([&] (auto& e) { e.transport (hostTempo, ppq, true, true); });
        }
        script (pair, n);
        float liveL = 0.0f, liveR = 0.0f, refL = 0.0f, refR = 0.0f;
        pair.live.render (liveL, liveR);
        pair.frozen.render (refL, refR);
        c.signal += (double) refL * refL + (double) refR * refR;
        c.error += (double) (liveL - refL) * (liveL - refL) + (double) (liveR - refR) * (liveR - refR);
    }
    return c;
}

// ---- scripts ----

// A chord struck at once, released at 70 % of the render.
Script chord (std::vector<int> notes, int samples)
{
    return [notes, samples] (EnginePair& pair, int n) {
        if (n == 0)
            for (int note : notes)
                pair.noteOn (note);
        if (n == samples * 7 / 10)
            for (int note : notes)
                pair.noteOff (note);
    };
}

// Notes entering one after another and ending one after another (short releases end
// voices at scattered samples while others keep drawing noise).
Script staggered (int count, int first, int spacing, int hold)
{
    return [=] (EnginePair& pair, int n) {
        for (int i = 0; i < count; ++i)
        {
            if (n == i * spacing)
                pair.noteOn (first + 3 * i, 0.5f + 0.03f * (float) i);
            if (n == i * spacing + hold + 97 * i)
                pair.noteOff (first + 3 * i);
        }
    };
}

// A chord with a parameter change at 40 % of the render.
Script chordThen (std::vector<int> notes, int samples, std::function<void (kv::Params&)> change)
{
    auto base = chord (notes, samples);
    return [base, samples, change] (EnginePair& pair, int n) {
        base (pair, n);
        if (n == samples * 4 / 10)
            pair.params (change);
    };
}

const std::vector<int> triad { 48, 60, 64, 67 };
constexpr double rate = 48000.0;
constexpr int length = 24000; // samples of a scene unless it says otherwise

// ---- scenes ----

struct Scene
{
    std::string name;
    double sampleRate;
    int samples;
    std::function<void (kv::Params&)> setup;
    Script script;
};

void resonantUnison (kv::Params& p)
{
    p.unison = 3;
    p.detune = 0.4f;
    p.resonance = 0.8f;
    p.cutoff = 900.0f;
    p.filterEnv = 3.0f;
}

std::vector<Scene> scenes()
{
    std::vector<Scene> s;
    auto add = [&] (std::string name, std::function<void (kv::Params&)> setup, Script script = {}, double sampleRate = rate,
                    int samples = length) {
        if (! script)
            script = chord (triad, samples);
        s.push_back ({ std::move (name), sampleRate, samples, std::move (setup), std::move (script) });
    };

    // Filters: the legacy modes, then the six selectable modes on a unison (side path) sound.
    add ("legacy_lp12", [] (kv::Params& p) { p.resonance = 0.7f; });
    add ("legacy_acid24", [] (kv::Params& p) {
        p.filterMode = 1;
        p.resonance = 0.85f;
        p.drive = 0.7f;
    });
    add ("legacy_bandpass", [] (kv::Params& p) {
        p.filterMode = 2;
        p.unison = 3;
    });
    for (int select = 1; select <= 6; ++select)
        add ("filter_select_" + std::to_string (select), [select] (kv::Params& p) {
            resonantUnison (p);
            p.filterSelect = select;
        });
    add ("filter_envelope_adsr", [] (kv::Params& p) {
        p.filterEnvMode = 1;
        p.filterAttack = 0.05f;
        p.filterDecay = 0.1f;
        p.filterSustain = 0.3f;
        p.filterRelease = 0.05f;
    });

    // Oscillators: each oscillator 2 mode, the morph range, the spectral bank, its families.
    for (int osc2 = 0; osc2 <= 3; ++osc2)
        add ("osc2_mode_" + std::to_string (osc2), [osc2] (kv::Params& p) {
            p.osc2 = osc2;
            p.mix = 0.5f;
            p.cutoff = 6000.0f;
        });
    for (float morph : { 0.0f, 0.3f, 0.5f, 0.8f, 1.0f })
        add ("morph_" + std::to_string ((int) (morph * 100)), [morph] (kv::Params& p) {
            p.morph = morph;
            p.mix = 0.0f;
            p.cutoff = 8000.0f;
        });
    add (
        "spectral_fm_family_change",
        [] (kv::Params& p) {
            p.waveBank = 1;
            p.osc2 = 3;
            p.wavePosition = 0.7f;
            p.cutoff = 5000.0f;
        },
        chordThen (triad, length, [] (kv::Params& p) {
            p.waveSet = 3;
            p.wavePosition = 0.2f;
        }));
    add (
        "spectral_bank_fades_in",
        [] (kv::Params& p) {
            p.wavePosition = 1.0f;
            p.waveSet = 1;
        },
        chordThen (triad, length, [] (kv::Params& p) { p.waveBank = 1; }));
    add (
        "high_notes_pitch_zap_glide",
        [] (kv::Params& p) {
            p.pitchEnv = 24.0f;
            p.pitchDecay = 0.05f;
            p.glide = 0.03f;
            p.accent = 0.8f;
            p.cutoff = 12000.0f;
        },
        staggered (6, 84, 1500, 6000));

    // Unison, noise and the shared generator.
    add ("unison_detuned_panned", [] (kv::Params& p) {
        p.unison = 3;
        p.detune = 0.8f;
        p.lfo1Pan = 0.7f;
        p.lfoSync = 0;
        p.lfoRate = 3.0f;
    });
    add (
        "noise_voices_ending",
        [] (kv::Params& p) {
            p.noise = 0.8f;
            p.sub = 0.5f;
            p.release = 0.01f;
            p.cutoff = 9000.0f;
        },
        staggered (8, 40, 700, 2000));
    add ("sample_and_hold_with_noise", [] (kv::Params& p) {
        p.lfoShape = 2;
        p.lfoSync = 0;
        p.lfoRate = 40.0f;
        p.lfo1Filter = 0.6f;
        p.lfo1Pitch = 0.2f;
        p.lfo2Shape = 2;
        p.lfo2Rate = 23.0f;
        p.lfo2Depth = 0.5f;
        p.noise = 0.4f;
    });

    // Effects, each alone, then the drive shapes and the comb.
    add ("chorus", [] (kv::Params& p) {
        p.chorus = 0.6f;
        p.chorusDepth = 0.8f;
    });
    add ("echo_synced", [] (kv::Params& p) {
        p.delay = 0.5f;
        p.delayFeedback = 0.7f;
        p.delayDamp = 0.4f;
    });
    add ("echo_free", [] (kv::Params& p) {
        p.delay = 0.5f;
        p.delaySync = 0;
        p.delayMs = 120.0f;
    });
    add ("room_cave", [] (kv::Params& p) {
        p.space = 0.6f;
        p.roomMode = 0;
        p.roomDamp = 0.3f;
    });
    add ("room_diffuse", [] (kv::Params& p) {
        p.space = 0.6f;
        p.roomMode = 1;
        p.roomSize = 0.6f;
    });
    add ("phaser", [] (kv::Params& p) {
        p.phaserMix = 0.8f;
        p.phaserDepth = 0.9f;
    });
    add (
        "phaser_fastest_sweep",
        [] (kv::Params& p) {
            p.phaserMix = 0.7f;
            p.phaserDepth = 1.0f;
            p.phaserRate = 5.0f;
        },
        {}, 44100.0);
    add ("output_cuts_width", [] (kv::Params& p) {
        p.fxLowCut = 300.0f;
        p.fxHighCut = 3000.0f;
        p.stereoWidth = 1.6f;
    });
    // Every effect and both LFOs on, then every setting they read moved at once mid-chord:
    // what the engine forms from the settings must follow them on the sample they move.
    add (
        "routes_and_effects_move",
        [] (kv::Params& p) {
            p.lfoSync = 0;
            p.lfoRate = 5.0f;
            p.lfo1Filter = 0.5f;
            p.lfo2Shape = 1;
            p.lfo2Rate = 2.0f;
            p.lfo2Pan = 0.6f;
            p.chorus = 0.5f;
            p.chorusDepth = 0.5f;
            p.delay = 0.4f;
            p.delaySync = 0;
            p.delayMs = 90.0f;
            p.delayDamp = 0.2f;
            p.space = 0.4f;
            p.roomMode = 1;
            p.roomSize = 0.5f;
            p.phaserMix = 0.5f;
            p.phaserDepth = 0.5f;
            p.fxLowCut = 80.0f;
            p.fxHighCut = 9000.0f;
        },
        chordThen (triad, length, [] (kv::Params& p) {
            p.lfoSync = 1;
            p.lfoRate = 3.0f;
            p.lfoShape = 1;
            p.lfoDepth = 0.4f;
            p.lfoTarget = 2;
            p.lfo1Filter = 0.0f;
            p.lfo1Amp = 0.3f;
            p.lfo2Rate = 7.0f;
            p.lfo2Pan = 0.0f;
            p.lfo2Pitch = 0.1f;
            p.macroMotion = 0.3f;
            p.macroSpace = 0.2f;
            p.macroBite = 0.4f;
            p.chorusRate = 1.7f;
            p.chorusDepth = 1.2f;
            p.delayMs = 210.0f;
            p.delayFeedback = 0.6f;
            p.delayDamp = 0.0f;
            p.roomSize = 1.4f;
            p.roomDecay = 0.7f;
            p.roomDamp = 0.5f;
            p.phaserRate = 0.9f;
            p.phaserDepth = 1.0f;
            p.phaserMix = 0.7f;
            p.fxLowCut = 200.0f;
            p.fxHighCut = 5000.0f;
            p.stereoWidth = 0.6f;
        }));
    // Both LFOs routed, then every route cleared: the modulation must fall back to none,
    // not hold the last values; the room switches network at the same moment.
    add (
        "lfo_routes_cleared_room_switched",
        [] (kv::Params& p) {
            p.lfoDepth = 0.5f;
            p.lfoTarget = 0;
            p.lfo1Filter = 0.4f;
            p.lfo2Depth = 0.3f;
            p.lfo2Rate = 3.0f;
            p.lfo2Target = 4;
            p.lfo2Pitch = 0.2f;
            p.space = 0.5f;
            p.delay = 0.3f;
        },
        chordThen (triad, length, [] (kv::Params& p) {
            p.lfoDepth = p.lfo2Depth = p.macroMotion = 0.0f;
            p.lfo1Filter = p.lfo2Pitch = 0.0f;
            p.roomMode = 1;
        }));
    for (int mode = 0; mode <= 2; ++mode)
        add ("drive_shape_" + std::to_string (mode), [mode] (kv::Params& p) {
            p.drive = 0.8f;
            p.driveMode = mode;
            p.macroBite = 0.5f;
        });
    add ("comb", [] (kv::Params& p) {
        p.comb = 0.8f;
        p.noise = 0.2f;
    });

    // Movement layer: arpeggiator, pattern sequencer, generated chords.
    add (
        "arpeggiator_up_down_3_octaves",
        [] (kv::Params& p) {
            p.arp = 2;
            p.arpRate = 3;
            p.arpOctaves = 3;
            p.release = 0.05f;
        },
        chord ({ 48, 52, 55, 59 }, 48000), rate, 48000);
    add (
        "sequencer_acid",
        [] (kv::Params& p) {
            p.sequenceMode = 1;
            p.arpPattern = 5;
            p.glide = 0.02f;
            p.accent = 0.7f;
        },
        chord ({ 45 }, 48000), rate, 48000);
    add (
        "generated_chords_legato", [] (kv::Params& p) { p.glide = 0.05f; },
        [] (EnginePair& pair, int n) {
            if (n == 0)
                pair.each ([] (auto& e) { e.generatedChord ({ 60, 64, 67, 71 }, 4, 0.7f, false, 0.0f); });
            if (n == 9000)
                pair.each ([] (auto& e) { e.generatedChord ({ 62, 65, 69, 72 }, 4, 0.9f, true, 1.0f); });
            if (n == 15000)
                pair.each ([] (auto& e) { e.generatedChord ({ 50, 53, 0, 0 }, 2, 0.9f, true, 0.0f); });
            if (n == 20000)
                pair.each ([] (auto& e) { e.generatedChord ({ 0, 0, 0, 0 }, 0, 0.9f, true, 0.0f); });
        });

    // Voices: stealing past sixteen, pitch bend, the sustain pedal.
    add (
        "voice_stealing", [] (kv::Params& p) { p.release = 0.5f; }, staggered (22, 30, 800, 30000));
    add (
        "pitch_bend_and_pedal", [] (kv::Params&) {},
        [] (EnginePair& pair, int n) {
            if (n == 0)
                pair.noteOn (57);
            if (n == 2000)
                pair.each ([] (auto& e) { e.sustainPedal (1, true); });
            if (n == 3000)
                pair.noteOff (57);
            if (n == 5000)
                pair.each ([] (auto& e) { e.pitchBend[0] = 2.0f; });
            if (n == 12000)
                pair.each ([] (auto& e) { e.sustainPedal (1, false); });
        });

    // The heaviest sound at three rates, sixteen notes held.
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
        add ("worst_case_16_notes_" + std::to_string ((int) sampleRate), kv::scenes::setWorstCase, staggered (16, 36, 50, 100000),
             sampleRate, 12000);
    return s;
}

void PrintTo (const Scene& scene, std::ostream* out)
{
    *out << scene.name;
}

class EngineReference : public testing::TestWithParam<Scene>
{};

TEST_P (EngineReference, MatchesFrozenEngine)
{
    const auto& scene = GetParam();
    const auto c = renderBoth (scene.sampleRate, scene.setup, scene.script, scene.samples);
    ASSERT_GT (c.signal, 1.0e-3) << "the scene renders (almost) nothing, so it compares nothing";
    const double snr = c.snrDb();
    RecordProperty ("snr_db", std::to_string (snr));
    std::printf ("[ snr      ] %-34s %s\n", scene.name.c_str(), std::isinf (snr) ? "identical" : (std::to_string (snr) + " dB").c_str());
    EXPECT_GE (snr, minimumSnrDb);
}

INSTANTIATE_TEST_SUITE_P (Scenes, EngineReference, testing::ValuesIn (scenes()),
                          [] (const testing::TestParamInfo<Scene>& scene) { return scene.param.name; });

// Every factory program holding a four-note chord for 0.35 s and releasing it, in groups
// of ten, half a second each to keep the suite quick. Under the address sanitizer, which
// runs many times slower, every fourth program.
#if defined(__SANITIZE_ADDRESS__)
constexpr int programStride = 4;
#else
constexpr int programStride = 1;
#endif

class FactoryProgramsReference : public testing::TestWithParam<int>
{};

TEST_P (FactoryProgramsReference, MatchFrozenEngine)
{
    constexpr int samples = 24000;
    const auto& bank = kv::presets();
    const int first = GetParam() * 10;
    double worst = std::numeric_limits<double>::infinity();
    int worstProgram = first;
    for (int program = first; program < first + 10; program += programStride)
    {
        const auto c = renderBoth (
            48000.0, [&] (kv::Params& p) { p = bank[(size_t) program].params; },
            [] (EnginePair& pair, int n) {
                if (n == 0)
                    for (int note : { 48, 55, 60, 64 })
                        pair.noteOn (note, 0.8f);
                if (n == 16800)
                    for (int note : { 48, 55, 60, 64 })
                        pair.noteOff (note);
            },
            samples);
        EXPECT_GT (c.signal, 1.0e-3) << "program " << program << " renders nothing";
        EXPECT_GE (c.snrDb(), minimumSnrDb) << "program " << program << " " << bank[(size_t) program].name;
        if (c.snrDb() < worst)
        {
            worst = c.snrDb();
            worstProgram = program;
        }
    }
    std::printf ("[ snr      ] programs %3d-%3d lowest %s (program %d)\n", first, first + 9,
                 std::isinf (worst) ? "identical" : (std::to_string (worst) + " dB").c_str(), worstProgram);
}

INSTANTIATE_TEST_SUITE_P (Groups, FactoryProgramsReference, testing::Range (0, kv::numPresets / 10));
} // namespace

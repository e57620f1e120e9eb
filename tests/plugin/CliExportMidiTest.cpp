// kelvane-cli export-midi and render --melody-on, run as a separate process: the files
// must be the ones the library writes for the same settings, refusals exit 1 and
// leave no file, bad arguments exit 2.

#include "CliRunner.h"
#include "sounds/FactoryBank.h"
#include "melody/io/MidiExport.h"
#include "MidiFileReader.h"
#include "ProcessorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace testing_support;

namespace
{
struct CliExport : ::testing::Test
{
    // A name of its own: the suite runs its tests in parallel processes.
    juce::TemporaryFile folderName;
    // folder is initialised from folderName, so folderName must stay declared first. Otherwise
    // folder would read an unconstructed member.
    juce::File folder = folderName.getFile();
    juce::File fromCli = folder.getChildFile ("cli.mid");
    juce::File fromLibrary = folder.getChildFile ("library.mid");

    // SetUp creates the directory at the unique temporary path. TearDown removes it together with
    // both MIDI files.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Every export writes to fromCli. The test's flags follow "export-midi --out PATH".
    CliRun exportWith (juce::StringArray args)
    {
        juce::StringArray all { "export-midi", "--out", fromCli.getFullPathName() };
        all.addArray (args);
        return runCli (all);
    }

    // The bytes must match exactly, and the CLI's file must also parse as MIDI. Equal bytes alone
    // would pass if both files were equally broken.
    void expectSameFile()
    {
        juce::MemoryBlock a, b;
        ASSERT_TRUE (fromCli.loadFileAsData (a));
        ASSERT_TRUE (fromLibrary.loadFileAsData (b));
        EXPECT_TRUE (readMidi (fromCli).parsed);
        EXPECT_EQ (a, b);
    }
};

// First factory sound whose movement matches.
int programWhere (std::function<bool (const kv::Params&)> wanted)
{
    for (int i = 0; i < kv::numPresets; ++i)
        if (wanted (kv::presets()[(size_t) i].params))
            return i;
    return -1;
}
} // namespace

TEST_F (CliExport, DefaultPhraseIsTheGeneratedRecordAsPlayed)
{
    const auto run = exportWith ({});
    ASSERT_EQ (run.exitCode, 0) << run.out;
    // A default Melody, generated without mutation and written with default arpeggiator settings
    // ({}), is what a bare export-midi must reproduce.
    kv::Melody m;
    m.generate (false);
    ASSERT_TRUE (kv::writePlayedMelodyMidi (m, {}, fromLibrary));
    expectSameFile();
    // The JSON on standard output reports the full output path.
    EXPECT_EQ (juce::JSON::parse (run.out)["file"].toString(), fromCli.getFullPathName());
}

TEST_F (CliExport, SettingsMutationAndArpeggiatorFlagsShapeThePhrase)
{
    const auto run = exportWith ({ "--key", "9", "--octave", "0", "--scale", "3", "--harmony", "4", "--progression", "2",
                                   "--length", "64", "--style", "2", "--range", "3", "--density", "70", "--accents", "50",
                                   "--slides", "40", "--gate", "80", "--swing", "20", "--tempo", "138", "--seed", "4000000000",
                                   "--then-mutate", "77", "--arp", "2", "--arp-rate", "2", "--arp-octaves", "3", "--arp-gate", "0.4" });
    ASSERT_EQ (run.exitCode, 0);
    kv::Melody m;
    // These assignments mirror the flags one for one, including the seed 4000000000, which is
    // above the signed 32-bit range.
    m.key = 9, m.octave = 0, m.scale = 3, m.harmony = 4, m.progression = 2, m.length = 64, m.style = 2, m.range = 3;
    m.density = 70, m.accents = 50, m.slides = 40, m.gate = 80, m.swing = 20, m.tempo = 138, m.seed = 4000000000u;
    // The first seed generates without mutation. Then the --then-mutate seed, 77, is set and the
    // phrase is generated again with mutation. That is the order the two flags must be applied in.
    m.generate (false);
    m.seed = 77;
    m.generate (true);
    // The four values follow --arp, --arp-rate, --arp-octaves and --arp-gate in that order.
    ASSERT_TRUE (kv::writePlayedMelodyMidi (m, { 2, 2, 3, 0.4f }, fromLibrary));
    expectSameFile();
    EXPECT_EQ (readMidi (fromCli).trackName, "Kelvane / Melody Lab + ARP");
}

TEST_F (CliExport, FactorySequenceAndArpeggioAreTheSoundsOwn)
{
    const int sequence = programWhere ([] (const kv::Params& p) { return p.sequenceMode != 0; });
    // The arpeggio program also requires sequenceMode 0, so it cannot be a sound whose sequencer
    // would take precedence.
    const int arpeggio = programWhere ([] (const kv::Params& p) { return p.sequenceMode == 0 && p.arp != 0; });
    ASSERT_GE (sequence, 0);
    ASSERT_GE (arpeggio, 0);
    for (int program : { sequence, arpeggio })
    {
        SCOPED_TRACE (program);
        // The CLI export and writeFactoryMidi get the same root 45 and bpm 150 for the same
        // preset.
        ASSERT_EQ (exportWith ({ "--factory", juce::String (program), "--root", "45", "--bpm", "150" }).exitCode, 0);
        ASSERT_TRUE (kv::writeFactoryMidi (kv::presets()[(size_t) program].params, 45, 150, fromLibrary));
        expectSameFile();
    }
}

TEST_F (CliExport, RefusedExportsExitOneAndBadArgumentsExitTwoLeavingNoFile)
{
    // still has neither movement, and moving has the sequencer on.
    const int still = programWhere ([] (const kv::Params& p) { return p.sequenceMode == 0 && p.arp == 0; });
    const int moving = programWhere ([] (const kv::Params& p) { return p.sequenceMode != 0; });
    ASSERT_GE (still, 0);
    struct Case
    {
        juce::StringArray args;
        int exitCode;
    };
    // Exit 1 is a value out of range, or a factory sound with nothing to export. Exit 2 covers
    // flags that do not parse, unknown flags and program 240. It also covers a factory export
    // missing --bpm, and one that also carries a melody flag such as --key.
    const Case cases[] {
        { { "--key", "12" }, 1 },
        { { "--length", "48" }, 1 },
        { { "--seed", "0" }, 1 },
        { { "--then-mutate", "0" }, 1 },
        { { "--tempo", "39" }, 1 },
        { { "--arp", "3" }, 1 },
        { { "--arp", "1", "--arp-octaves", "4" }, 1 },
        { { "--arp", "1", "--arp-gate", "0.05" }, 1 },
        { { "--factory", juce::String (still), "--root", "45", "--bpm", "145" }, 1 },
        { { "--factory", juce::String (moving), "--root", "128", "--bpm", "145" }, 1 },
        { { "--factory", juce::String (moving), "--root", "45", "--bpm", "241" }, 1 },
        { { "--key", "x" }, 2 },
        { { "--seed", "-1" }, 2 },
        { { "--seed", "4294967296" }, 2 },
        { { "--arp-gate", "fast" }, 2 },
        { { "--bogus" }, 2 },
        { { "--factory", "240", "--root", "45", "--bpm", "145" }, 2 },
        { { "--factory", juce::String (moving), "--root", "45" }, 2 },
        { { "--factory", juce::String (moving), "--root", "45", "--bpm", "145", "--key", "3" }, 2 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (exportWith (c.args).exitCode, c.exitCode) << c.args.joinIntoString (" ");
        // No case may leave the output file behind, whether it exits 1 or 2.
        EXPECT_FALSE (fromCli.exists()) << c.args.joinIntoString (" ");
    }
    // export-midi without --out is a usage error. An --out inside a folder that does not exist
    // fails at writing, with exit 1.
    EXPECT_EQ (runCli ({ "export-midi" }).exitCode, 2);
    EXPECT_EQ (runCli ({ "export-midi", "--out", folder.getChildFile ("no/such/dir.mid").getFullPathName() }).exitCode, 1);
}

namespace
{
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // release hands the stream to the reader, and the true lets createReaderFor delete it if
    // opening fails. A file that cannot be read gives an empty buffer.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        // lengthInSamples is cast to int, which holds for the one-second files read here.
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    }
    return audio;
}
} // namespace

TEST_F (CliExport, RenderWithMelodyOnPlaysThePhraseFromItsFlags)
{
    const auto wav = folder.getChildFile ("melody.wav");
    const auto run = runCli ({ "render", "--out", wav.getFullPathName(), "--melody-on", "--no-playhead", "--seconds", "1",
                               "--program", "3", "--key", "5", "--harmony", "1", "--seed", "99", "--then-mutate", "5",
                               "--melody-tempo", "100", "--tempo", "170" });
    ASSERT_EQ (run.exitCode, 0) << run.out;
    const auto audio = readWav (wav);
    // One second must come out as 48000 samples, the rate the in-process render below also
    // assumes.
    ASSERT_EQ (audio.getNumSamples(), 48000);

    // The same phrase through the linked processor, the way the tool drives it.
    kv::Melody m;
    // --melody-tempo sets the Melody's own tempo, while --tempo becomes the host tempo in
    // settings.
    m.key = 5, m.harmony = 1, m.seed = 99, m.tempo = 100;
    m.generate (false);
    m.seed = 5;
    m.generate (true);
    KelvaneProcessor processor;
    processor.setCurrentProgram (3);
    ASSERT_TRUE (processor.setMelody (m));
    processor.melodyPlaying = true;
    host::RenderSettings settings;
    settings.withPlayHead = false;
    settings.totalSamples = 48000;
    settings.tempo = 170.0;
    const auto expected = host::render (processor, {}, settings);
    // A non-silent reference keeps the sample comparison from passing on two silent buffers.
    ASSERT_GT (expected.getMagnitude (0, 0, 48000), 0.0f);
    // Both channels are compared sample for sample with exact float equality, so the CLI must
    // drive the processor exactly as this code does.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48000; ++i)
            ASSERT_EQ (audio.getSample (c, i), expected.getSample (c, i)) << c << " " << i;

    // The same output is rendered again without --melody-on or notes, and must be silent. This
    // shows the melody came from the flag.
    const auto silent = runCli ({ "render", "--out", wav.getFullPathName(), "--seconds", "1" });
    ASSERT_EQ (silent.exitCode, 0);
    EXPECT_EQ (readWav (wav).getMagnitude (0, 0, 48000), 0.0f);
}

TEST_F (CliExport, RenderMelodyFlagsNeedMelodyOnAndTheLinkedProcessor)
{
    const auto wav = folder.getChildFile ("x.wav").getFullPathName();
    // Melody flags without --melody-on, or --melody-on with --plugin, are usage errors. A melody
    // key out of range exits 1, and a valid one renders.
    EXPECT_EQ (runCli ({ "render", "--out", wav, "--key", "3" }).exitCode, 2);
    EXPECT_EQ (runCli ({ "render", "--out", wav, "--melody-tempo", "100" }).exitCode, 2);
    EXPECT_EQ (runCli ({ "render", "--out", wav, "--melody-on", "--plugin", KELVANE_VST3_BUNDLE }).exitCode, 2);
    EXPECT_EQ (runCli ({ "render", "--out", wav, "--melody-on", "--key", "12", "--seconds", "0.1" }).exitCode, 1);
    EXPECT_EQ (runCli ({ "render", "--out", wav, "--melody-on", "--key", "3", "--seconds", "0.1" }).exitCode, 0);
}

// kelvane-cli render, run as users run it: a separate process, files and exit codes.

#include "CliRunner.h"
#include "ProcessorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace testing_support;

namespace
{

juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate, int& bits)
{
    // Returns an empty buffer when the file cannot be read, leaving sampleRate and bits unchanged,
    // so callers should check the channel count before trusting them.
    juce::WavAudioFormat wav;
    // release hands the stream to createReaderFor, and with true the reader owns and deletes it,
    // even when opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader == nullptr)
        return audio;
    sampleRate = reader->sampleRate;
    bits = (int) reader->bitsPerSample;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

// Two temporary WAV paths per test, so two renders can be compared; JUCE deletes the files when
// the fixture is destroyed.
struct CliRender : ::testing::Test
{
    juce::TemporaryFile wavA { ".wav" }, wavB { ".wav" };
};
} // namespace

TEST_F (CliRender, WritesFloatStereoWavWithEventsOnTheirSamplesAndSummary)
{
    // Two notes: one at 0.25 s for 0.5 s, and one at 1 s for 0.25 s, which makes 1.25 s the latest
    // event.
    const auto run = runCli ({ "render", "--out", wavA.getFile().getFullPathName(), "--notes", "0.25:60:100:0.5,1:64:90:0.25:3",
                               "--sample-rate", "44100", "--block", "100", "--program", "2" });
    ASSERT_EQ (run.exitCode, 0) << run.out;

    double rate = 0.0;
    int bits = 0;
    const auto audio = readWav (wavA.getFile(), rate, bits);
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (bits, 32);
    ASSERT_EQ (audio.getNumChannels(), 2);
    // Worked: (1.25 + 2) s × 44100 = 3.25 × 44100 = 143325 samples, matching the summary's samples
    // and seconds fields.
    EXPECT_EQ (audio.getNumSamples(), 143325); // last event at 1.25 s, plus 2 s
    // 0.25 s × 44100 = 11025, so the first note sounds on its exact sample, even with a block size
    // of 100.
    EXPECT_EQ (firstSoundingSample (audio, 0.0f), 11025);

    auto json = juce::JSON::parse (run.out);
    EXPECT_EQ ((int) json["samples"], 143325);
    EXPECT_DOUBLE_EQ ((double) json["seconds"], 3.25);
    // The reported peak must be the larger of the two channel magnitudes over the whole file.
    EXPECT_FLOAT_EQ ((float) (double) json["peak"], std::max (audio.getMagnitude (0, 0, audio.getNumSamples()), audio.getMagnitude (1, 0, audio.getNumSamples())));
    EXPECT_GT ((double) json["rms"], 0.0);
    EXPECT_TRUE (json.hasProperty ("render_seconds"));
    EXPECT_GT ((double) json["realtime_factor"], 0.0);
}

TEST_F (CliRender, Vst3BundleRendersTheSameSamplesAsTheLinkedProcessor)
{
    // An odd block size of 333 and a fixed --seconds 1.5 run both renders the same way; without
    // --sample-rate, 72000 samples for 1.5 s means a rate of 48000.
    const juce::StringArray common { "--notes", "0:48:120:1,0.1:55:80:0.5:2", "--program", "9", "--seconds", "1.5", "--block", "333" };
    auto linkedArgs = juce::StringArray { "render", "--out", wavA.getFile().getFullPathName() };
    linkedArgs.addArray (common);
    auto bundleArgs = juce::StringArray { "render", "--out", wavB.getFile().getFullPathName(), "--plugin", KELVANE_VST3_BUNDLE };
    bundleArgs.addArray (common);
    ASSERT_EQ (runCli (linkedArgs).exitCode, 0);
    ASSERT_EQ (runCli (bundleArgs).exitCode, 0);

    double rate;
    int bits;
    const auto a = readWav (wavA.getFile(), rate, bits), b = readWav (wavB.getFile(), rate, bits);
    ASSERT_EQ (a.getNumSamples(), 72000);
    ASSERT_EQ (b.getNumSamples(), a.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;
}

TEST_F (CliRender, ReadsStandardMidiFilesThroughTheirTempoMap)
{
    juce::MidiMessageSequence track;
    auto tempo = juce::MidiMessage::tempoMetaEvent (250000); // 240 BPM: a quarter note is 0.25 s
    track.addEvent (tempo, 0);
    // 960 ticks at 960 per quarter note is one quarter note, which is 0.25 s at 240 BPM; 0.25 ×
    // 48000 gives the 12000 checked below.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 960); // 0.25 s
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 1920);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    juce::TemporaryFile mid (".mid");
    {
        juce::FileOutputStream stream (mid.getFile());
        ASSERT_TRUE (file.writeTo (stream));
    }
    const auto run = runCli ({ "render", "--out", wavA.getFile().getFullPathName(), "--midi", mid.getFile().getFullPathName(), "--seconds", "1" });
    ASSERT_EQ (run.exitCode, 0);
    double rate;
    int bits;
    EXPECT_EQ (firstSoundingSample (readWav (wavA.getFile(), rate, bits), 0.0f), 12000);
}

TEST_F (CliRender, ExitCodesSeparateBadArgumentsFromFailedOperations)
{
    const auto out = wavA.getFile().getFullPathName();
    struct Case
    {
        juce::StringArray args;
        int exitCode;
    };
    // Exit 2 covers arguments that fail to parse or are out of range; exit 1 covers well-formed
    // requests whose files or plugin cannot be opened or written.
    const Case cases[] {
        { { "render" }, 2 },
        { { "render", "--out", out, "--bogus" }, 2 },
        { { "render", "--out", out, "--notes", "0:60:0:1" }, 2 },
        { { "render", "--out", out, "--notes", "0:128:100:1" }, 2 },
        { { "render", "--out", out, "--program", "240" }, 2 },
        { { "render", "--out", out, "--set", "cutoff=99999" }, 2 },
        { { "render", "--out", out, "--set", "nope=1" }, 2 },
        { { "render", "--out", out, "--block", "0" }, 2 },
        { { "frobnicate" }, 2 },
        { { "render", "--out", out, "--midi", "/nonexistent/file.mid" }, 1 },
        { { "render", "--out", "/nonexistent/dir/x.wav", "--seconds", "0.1" }, 1 },
        { { "render", "--out", out, "--plugin", "/nonexistent/Nothing.vst3" }, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (runCli (c.args).exitCode, c.exitCode) << c.args.joinIntoString (" ");
}

TEST_F (CliRender, SetValuesReachTheSound)
{
    const auto out = wavA.getFile().getFullPathName();
    const auto loud = runCli ({ "render", "--out", out, "--notes", "0:60:100:0.5", "--set", "gain=1" });
    const auto quiet = runCli ({ "render", "--out", out, "--notes", "0:60:100:0.5", "--set", "gain=0.2" });
    ASSERT_EQ (loud.exitCode, 0);
    ASSERT_EQ (quiet.exitCode, 0);
    // Lowering gain from 1 to 0.2 must cut the peak to less than half, so --set reaches the audio
    // and is not just accepted.
    EXPECT_GT ((double) juce::JSON::parse (loud.out)["peak"], (double) juce::JSON::parse (quiet.out)["peak"] * 2.0);
}

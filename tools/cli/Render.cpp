// kelvane-cli render: drives the processor (linked, or a VST3 bundle) like a host and
// writes a 32-bit float stereo WAV.

#include "Cli.h"
#include "MelodyFlags.h"
#include "OfflineHost.h"
#include "ParameterSets.h"
#include "PatchFiles.h"
#include "Progress.h"
#include "shell/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <iostream>

namespace cli
{
namespace
{
// Rounds to the nearest sample: 1.5 s at 48000 Hz is sample 72000.
int64_t sampleAt (double seconds, double sampleRate) { return (int64_t) std::llround (seconds * sampleRate); }

// "START:NOTE:VEL:LEN[:CH],..." with times in seconds.
std::vector<host::TimedEvent> parseNotes (const std::string& spec, double sampleRate)
{
    // Each note becomes a note-on and a note-off event. For example, "0.5:60:100:0.25" at 48000 Hz
    // gives note 60 on at sample 24000 and off at sample 36000, on channel 1.
    std::vector<host::TimedEvent> events;
    for (const auto& item : juce::StringArray::fromTokens (juce::String (spec), ",", ""))
    {
        const auto fields = juce::StringArray::fromTokens (item.trim(), ":", "");
        auto bad = [&] { return UsageError { "bad note '" + item.toStdString() + "' (START:NOTE:VEL:LEN[:CH])" }; };
        if (fields.size() < 4 || fields.size() > 5)
            throw bad();
        // Only digits, signs, points and exponent letters are allowed, and no field may be empty,
        // so words are refused rather than read as numbers.
        for (const auto& f : fields)
            if (! f.trim().containsOnly ("0123456789.-+eE") || f.trim().isEmpty())
                throw bad();
        const double start = fields[0].getDoubleValue(), length = fields[3].getDoubleValue();
        const int note = fields[1].getIntValue(), velocity = fields[2].getIntValue();
        const int channel = fields.size() == 5 ? fields[4].getIntValue() : 1;
        // Velocity starts at 1 because a MIDI note-on with velocity 0 acts as a note-off. Channels
        // are 1..16, as juce::MidiMessage numbers them.
        if (start < 0.0 || length < 0.0 || note < 0 || note > 127 || velocity < 1 || velocity > 127 || channel < 1 || channel > 16)
            throw bad();
        events.push_back ({ sampleAt (start, sampleRate), juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) });
        events.push_back ({ sampleAt (start + length, sampleRate), juce::MidiMessage::noteOff (channel, note) });
    }
    return events;
}

// All tracks of a standard MIDI file, merged, timed by its tempo map.
bool readMidiFile (const juce::File& file, double sampleRate, std::vector<host::TimedEvent>& events)
{
    // Appends to whatever events already holds, track by track and unsorted; render sorts the
    // merged list afterwards.
    juce::FileInputStream in (file);
    juce::MidiFile midiFile;
    if (! in.openedOk() || ! midiFile.readFrom (in))
        return false;
    // After this, timestamps are seconds. Meta events such as tempo or track names are then left
    // out of what the processor receives.
    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
            if (! holder->message.isMetaEvent())
                events.push_back ({ sampleAt (holder->message.getTimeStamp(), sampleRate), holder->message });
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // The old file is removed first because juce::FileOutputStream appends to an existing file
    // instead of truncating it.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    // Two channels at 32 bits, the same two channels that are read back below for peak and rms.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return false;
    // Released only after the writer exists, so if createWriterFor fails, the unique_ptr still
    // owns and closes the stream.
    stream.release(); // owned by the writer now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

int render (Args& args)
{
    // Every flag is taken before args.finish(), which refuses what is left over; the checks after
    // it only compare values already read.
    const auto out = args.path ("--out");
    const auto programGiven = programFlag (args);
    const int program = programGiven.value_or (0);
    const auto patchPath = args.path ("--patch");
    const auto sets = parameterSets (args);
    const auto midiPath = args.path ("--midi");
    const auto notes = args.text ("--notes");
    host::RenderSettings settings;
    settings.sampleRate = args.number ("--sample-rate").value_or (48000.0);
    settings.blockSize = args.integer ("--block").value_or (512);
    settings.tempo = args.number ("--tempo").value_or (145.0);
    const auto seconds = args.number ("--seconds");
    settings.playing = ! args.flag ("--stopped");
    settings.withPlayHead = ! args.flag ("--no-playhead");
    const auto pluginPath = args.path ("--plugin");
    const bool melodyOn = args.flag ("--melody-on");
    // The phrase's own tempo is --melody-tempo: --tempo is the host's. A patch brings
    // its own phrase, so with --patch the settings flags are left over and refused.
    const bool phraseFromFlags = melodyOn && ! patchPath;
    const auto melody = phraseFromFlags ? std::optional<kv::Melody> (melodyFromFlags (args, "--melody-tempo")) : std::nullopt;
    args.finish();

    if (! out)
        throw UsageError { "--out FILE.wav is required" };
    if (midiPath && notes)
        throw UsageError { "give --midi or --notes, not both" };
    // The WAV header stores the rate as whole hertz.
    if (settings.sampleRate < 8000.0 || settings.sampleRate > 768000.0 || settings.sampleRate != std::floor (settings.sampleRate))
        throw UsageError { "--sample-rate must be a whole number of hertz 8000..768000 (a WAV file stores whole hertz), not " +
                           jsonFloat (settings.sampleRate) };
    if (settings.blockSize < 1 || settings.blockSize > 65536)
        throw UsageError { "--block must be 1..65536" };
    if (settings.tempo <= 0.0)
        throw UsageError { "--tempo must be above 0" };
    if (seconds && (*seconds < 0.0 || *seconds > 3600.0))
        throw UsageError { "--seconds must be 0..3600" };
    if (melodyOn && pluginPath)
        throw UsageError { "--melody-on drives the linked processor; it cannot reach a bundle given with --plugin" };
    // A patch is the whole sound, program included; and only the linked processor can
    // be asked whether it took a patch.
    if (patchPath && programGiven)
        throw UsageError { "give --patch or --program, not both" };
    if (patchPath && pluginPath)
        throw UsageError { "--patch loads into the linked processor; it cannot reach a bundle given with --plugin" };

    // --notes and --midi never both arrive here, because of the check above.
    std::vector<host::TimedEvent> events;
    if (notes)
        events = parseNotes (*notes, settings.sampleRate);
    if (midiPath && ! readMidiFile (juce::File::getCurrentWorkingDirectory().getChildFile (*midiPath), settings.sampleRate, events))
        return fail ("cannot read MIDI file " + juce::String (*midiPath));
    // The length computed below takes events.back() as the latest event, so it relies on this
    // order.
    events = host::sortedEvents (std::move (events));

    // Without --seconds, the render lasts two seconds past the last event. With no events at all
    // that is 2 s, or 96000 samples at 48000 Hz.
    const double lastEvent = events.empty() ? 0.0 : (double) events.back().sample / settings.sampleRate;
    settings.totalSamples = sampleAt (seconds.value_or (lastEvent + 2.0), settings.sampleRate);

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor;
    if (pluginPath)
    {
        juce::String error;
        // The loader is given the render's rate and block size; on failure, error carries the
        // reason shown to the user.
        processor = host::loadVst3 (*pluginPath, settings.sampleRate, settings.blockSize, error);
        if (processor == nullptr)
            return fail ("cannot load " + juce::String (*pluginPath) + ": " + error);
    }
    else
    {
        processor = std::make_unique<KelvaneProcessor>();
    }

    // Null whenever the processor is not the linked KelvaneProcessor. Patch and phrase features
    // need it, and the usage checks above keep them away from --plugin.
    auto* kelvane = dynamic_cast<KelvaneProcessor*> (processor.get());
    if (patchPath)
    {
        if (kelvane == nullptr || ! loadPatchOrReport (*kelvane, fileArgument (*patchPath)))
            return failed;
    }
    else
    {
        // The program (0 unless --program was given) is chosen before the --set values are
        // applied, so those values override the program's own.
        processor->setCurrentProgram (program);
    }
    juce::String missing;
    if (! applyParameterSets (*processor, sets, missing))
        return fail ("the plug-in has no parameter " + missing);

    // The processor may refuse a phrase made from flags. melodyRefusal then explains why, naming
    // the phrase's tempo as --melody-tempo.
    if (melody && (kelvane == nullptr || ! kelvane->setMelody (*melody)))
        return fail (melodyRefusal (*melody, "--melody-tempo"));
    // With --patch, this plays the phrase the patch brought, since no phrase was made from flags.
    if (melodyOn && kelvane != nullptr)
        kelvane->melodyPlaying = true; // before the first block, and never switched off here

    // Progress appears only when standard error is a terminal. The callback holds progress by
    // reference, which is fine because render runs within this scope.
    RenderProgress progress (std::cerr, RenderProgress::wanted());
    settings.progress = [&progress] (int64_t done, int64_t total) { progress.update (done, total); };
    const auto started = std::chrono::steady_clock::now();
    const auto audio = host::render (*processor, events, settings);
    // The progress line is erased as soon as rendering ends, before the file is written and the
    // summary printed.
    progress.finish();
    const double renderSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    // The processor, and any loaded bundle, is released here; only the rendered buffer is used
    // from this point on.
    processor.reset();

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*out);
    if (! writeWav (file, audio, settings.sampleRate))
        return fail ("cannot write " + file.getFullPathName());

    // Peak and RMS are taken over both channels together. rms = sqrt(sum of squares / (2 ×
    // samples)), so a full-scale square wave on both channels gives 1.
    double peak = 0.0, sumSquares = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double s = audio.getSample (c, i);
            peak = std::max (peak, std::abs (s));
            sumSquares += s * s;
        }
    const auto count = (double) audio.getNumSamples();
    const double lengthSeconds = count / settings.sampleRate;
    const double rms = count > 0 ? std::sqrt (sumSquares / (2.0 * count)) : 0.0;
    std::cout << "{\"seconds\":" << jsonFloat (lengthSeconds) << ",\"samples\":" << audio.getNumSamples()
              << ",\"peak\":" << jsonFloat (peak) << ",\"rms\":" << jsonFloat (rms)
              << ",\"render_seconds\":" << jsonFloat (renderSeconds)
              << ",\"realtime_factor\":" << jsonFloat (renderSeconds > 0.0 ? lengthSeconds / renderSeconds : 0.0) << "}" << std::endl;
    return ok;
}
} // namespace cli

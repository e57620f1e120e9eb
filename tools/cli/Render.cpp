// kelvane-cli render: drives the processor (linked, or a VST3 bundle) like a host and
// writes a 32-bit float stereo WAV.

#include "Cli.h"
#include "MelodyFlags.h"
#include "OfflineHost.h"
#include "ParameterSets.h"
#include "PatchFiles.h"
#include "Progress.h"
#include "StrictMidiFile.h"
#include "shell/AtomicFile.h"
#include "shell/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <iostream>

namespace cli
{
namespace
{
// The longest render, however its length is given or derived: an hour at any rate.
constexpr double maxRenderSeconds = 3600.0;

int64_t sampleAt (double seconds, double sampleRate) { return (int64_t) std::llround (seconds * sampleRate); }

// "START:NOTE:VEL:LEN[:CH],..." with times in seconds.
std::vector<host::TimedMessage> parseNotes (const std::string& spec)
{
    std::vector<host::TimedMessage> events;
    for (const auto& item : juce::StringArray::fromTokens (juce::String (spec), ",", ""))
    {
        const auto fields = juce::StringArray::fromTokens (item.trim(), ":", "");
        auto bad = [&] { return UsageError { "bad note '" + item.toStdString() + "' (START:NOTE:VEL:LEN[:CH])" }; };
        if (fields.size() < 4 || fields.size() > 5)
            throw bad();
        for (const auto& f : fields)
            if (! f.trim().containsOnly ("0123456789.-+eE") || f.trim().isEmpty())
                throw bad();
        const double start = fields[0].getDoubleValue(), length = fields[3].getDoubleValue();
        const int note = fields[1].getIntValue(), velocity = fields[2].getIntValue();
        const int channel = fields.size() == 5 ? fields[4].getIntValue() : 1;
        if (! (start >= 0.0) || ! (length >= 0.0) || note < 0 || note > 127 || velocity < 1 || velocity > 127 || channel < 1 ||
            channel > 16)
            throw bad();
        if (start + length > maxRenderSeconds)
            throw UsageError { "note '" + item.toStdString() + "' ends after " + jsonFloat (start + length) +
                               " s, beyond the longest render (" + jsonFloat (maxRenderSeconds) + " s)" };
        events.push_back ({ start, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) });
        events.push_back ({ start + length, juce::MidiMessage::noteOff (channel, note) });
    }
    return events;
}

// The processor's output streamed into a 32-bit float stereo WAV, with the level
// summary gathered on the way.
struct RenderedLevels
{
    double peak = 0.0, sumSquares = 0.0;
    int64_t samples = 0;

    void add (const juce::AudioBuffer<float>& block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const double s = block.getSample (c, i);
                peak = std::max (peak, std::abs (s));
                sumSquares += s * s;
            }
        samples += block.getNumSamples();
    }
};

// The WAV writer deletes the stream it is given; this one only lends another.
class LentStream final : public juce::OutputStream
{
public:
    explicit LentStream (juce::OutputStream& s) : stream (s) {}
    void flush() override { stream.flush(); }
    bool setPosition (juce::int64 position) override { return stream.setPosition (position); }
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool write (const void* data, size_t size) override { return stream.write (data, size); }

private:
    juce::OutputStream& stream;
};

bool renderToWav (juce::OutputStream& out, juce::AudioProcessor& processor, const std::vector<host::TimedEvent>& events,
                  const host::RenderSettings& settings, RenderedLevels& levels)
{
    auto lent = std::make_unique<LentStream> (out);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (lent.get(), settings.sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return false;
    lent.release(); // owned by the writer now
    const bool completed = host::renderBlocks (processor, events, settings, [&] (const juce::AudioBuffer<float>& block) {
        levels.add (block);
        return writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    });
    writer.reset(); // writes the final header
    return completed;
}
} // namespace

int render (Args& args)
{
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
    if (seconds && (*seconds < 0.0 || *seconds > maxRenderSeconds))
        throw UsageError { "--seconds must be 0.." + jsonFloat (maxRenderSeconds) };
    if (melodyOn && pluginPath)
        throw UsageError { "--melody-on drives the linked processor; it cannot reach a bundle given with --plugin" };
    // A patch is the whole sound, program included; and only the linked processor can
    // be asked whether it took a patch.
    if (patchPath && programGiven)
        throw UsageError { "give --patch or --program, not both" };
    if (patchPath && pluginPath)
        throw UsageError { "--patch loads into the linked processor; it cannot reach a bundle given with --plugin" };

    std::vector<host::TimedMessage> timed;
    if (notes)
        timed = parseNotes (*notes);
    if (midiPath)
    {
        juce::String problem;
        if (! host::readMidiFile (fileArgument (*midiPath), timed, problem))
            return fail ("cannot read MIDI file " + juce::String (*midiPath) + ": " + problem);
    }
    double lastEvent = 0.0;
    for (const auto& e : timed)
        lastEvent = std::max (lastEvent, e.seconds);
    const double length = seconds.value_or (lastEvent + 2.0);
    if (length > maxRenderSeconds)
        throw UsageError { "the last event is at " + jsonFloat (lastEvent) + " s, so the render (2 s longer) would exceed " +
                           jsonFloat (maxRenderSeconds) + " s; give --seconds to render the start of it" };
    settings.totalSamples = sampleAt (length, settings.sampleRate);

    // Only what lands inside the render is played.
    std::vector<host::TimedEvent> events;
    int notesInside = 0;
    for (const auto& e : timed)
    {
        if (e.seconds > length)
            continue;
        const auto sample = sampleAt (e.seconds, settings.sampleRate);
        if (sample >= settings.totalSamples)
            continue;
        events.push_back ({ sample, e.message });
        notesInside += e.message.isNoteOn() ? 1 : 0;
    }
    events = host::sortedEvents (std::move (events));
    if ((notes || midiPath) && notesInside == 0)
        std::cerr << "kelvane-cli render: warning: " << (notes ? juce::String ("--notes") : juce::String (*midiPath))
                  << " holds no note that starts inside the " << jsonFloat (length) << " s render" << std::endl;

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor;
    if (pluginPath)
    {
        juce::String error;
        processor = host::loadVst3 (*pluginPath, settings.sampleRate, settings.blockSize, error);
        if (processor == nullptr)
            return fail ("cannot load " + juce::String (*pluginPath) + ": " + error);
    }
    else
    {
        processor = std::make_unique<KelvaneProcessor>();
    }

    auto* kelvane = dynamic_cast<KelvaneProcessor*> (processor.get());
    if (patchPath)
    {
        if (kelvane == nullptr || ! loadPatchOrReport (*kelvane, fileArgument (*patchPath)))
            return failed;
    }
    else
    {
        processor->setCurrentProgram (program);
    }
    juce::String missing;
    if (! applyParameterSets (*processor, sets, missing))
        return fail ("the plug-in has no parameter " + missing);

    if (melody && (kelvane == nullptr || ! kelvane->setMelody (*melody)))
        return fail (melodyRefusal (*melody, "--melody-tempo"));
    if (melodyOn && kelvane != nullptr)
        kelvane->melodyPlaying = true; // before the first block, and never switched off here

    const auto file = fileArgument (*out);
    RenderProgress progress (std::cerr, RenderProgress::wanted());
    settings.progress = [&progress] (int64_t done, int64_t total) { progress.update (done, total); };
    const auto started = std::chrono::steady_clock::now();
    RenderedLevels levels;
    juce::String error;
    const bool written = kv::writeAtomically (
        file, [&] (juce::OutputStream& stream) { return renderToWav (stream, *processor, events, settings, levels); }, &error);
    progress.finish();
    const double renderSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    processor.reset();
    if (! written)
        return fail ("cannot write " + file.getFullPathName() + ": " + error);

    const auto count = (double) levels.samples;
    const double lengthSeconds = count / settings.sampleRate;
    const double rms = count > 0 ? std::sqrt (levels.sumSquares / (2.0 * count)) : 0.0;
    std::cout << "{\"seconds\":" << jsonFloat (lengthSeconds) << ",\"samples\":" << levels.samples
              << ",\"peak\":" << jsonFloat (levels.peak) << ",\"rms\":" << jsonFloat (rms)
              << ",\"render_seconds\":" << jsonFloat (renderSeconds)
              << ",\"realtime_factor\":" << jsonFloat (renderSeconds > 0.0 ? lengthSeconds / renderSeconds : 0.0) << "}" << std::endl;
    return ok;
}
} // namespace cli

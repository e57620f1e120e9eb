#include "shell/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "melody/MelodyPlayback.h"
#include "shell/ValueText.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
bool isValidTempo (double bpm)
{
    return std::isfinite (bpm) && bpm >= 20.0 && bpm <= 400.0;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout KelvaneProcessor::layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout result;
    for (const auto& spec : kv::specs)
    {
        const juce::ParameterID id { spec.id, 1 };
        if (spec.isChoice())
        {
            auto choices = juce::StringArray::fromTokens (spec.choices, "|", "");
            result.add (std::make_unique<juce::AudioParameterChoice> (id, spec.name, choices, (int) spec.defaultValue));
        }
        else
        {
            const int decimals = spec.decimals;
            auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [decimals] (float value, int) { return valueText (value, decimals); });
            result.add (std::make_unique<juce::AudioParameterFloat> (
                id, spec.name, juce::NormalisableRange<float> (spec.minimum, spec.maximum, 0.0f, spec.skew, false), spec.defaultValue,
                attributes));
        }
    }
    return result;
}

// The host's executable stays the same for the life of the process: looked up once, not by
// every instance (the lookup resolves links on the file system).
bool KelvaneProcessor::runsInArdour()
{
    static const bool ardour =
        juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName().containsIgnoreCase ("ardour");
    return ardour;
}

KelvaneProcessor::KelvaneProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Stereo", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "KELVANE", layout())
{
    for (int i = 0; i < kv::numParams; ++i)
        rawParameters[(size_t) i] = parameters.getRawParameterValue (kv::specs[(size_t) i].id);

    keyboardState.addListener (&screenKeyboard);
    sharedMelody.generate (false);
    audioMelody = sharedMelody;
    setCurrentProgram (0);
}

KelvaneProcessor::~KelvaneProcessor()
{
    keyboardState.removeListener (&screenKeyboard);
}

float KelvaneProcessor::getOutputPeak() const noexcept
{
    const uint32_t bits = outputPeak.load();
    float peak;
    std::memcpy (&peak, &bits, sizeof (peak));
    return peak;
}

bool KelvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() && layouts.getMainInputChannelSet().size() == 0;
}

void KelvaneProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= kv::numPresets)
        return;

    const juce::ScopedLock lock (stateLock);
    if (std::exchange (restoredProgram, -1) == index)
        return; // the host selecting the program of the state it has just restored

    currentProgram = index;
    resetRequested = true;
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && ! messages->isThisTheMessageThread())
    {
        setProgramValues (index, false);
        ++unreportedValueChanges;
        if (hostEdits.available() && ! hostRewritesRestoredValues)
            for (const auto& spec : kv::specs)
                hostEdits.edit (spec.id, parameters.getParameter (spec.id)->getValue());
        return;
    }
    setProgramValues (index, true);
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

void KelvaneProcessor::setIComponentHandler (Steinberg::FUnknown* handler)
{
    const juce::ScopedLock lock (stateLock);
    hostEdits.setHandler (handler);
}

// The program's values into the parameters. Reported, each one is a host edit, as a
// user's; otherwise the parameter and the value the audio thread reads change silently.
void KelvaneProcessor::setProgramValues (int index, bool reportEach)
{
    const auto values = kv::toValues (kv::presets()[(size_t) index].params);
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* param = parameters.getParameter (kv::specs[i].id);
        const float normalised = param->convertTo0to1 (values[i]);
        if (reportEach)
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (normalised);
            param->endChangeGesture();
        }
        else
        {
            param->setValue (normalised);
            // What the tree adapter would store on being told: the value taken from 0..1.
            rawParameters[i]->store (param->convertFrom0to1 (param->getValue()));
        }
    }
}

const juce::String KelvaneProcessor::getProgramName (int index)
{
    if (index < 0 || index >= kv::numPresets)
        return {};
    return kv::presets()[(size_t) index].name;
}

juce::AudioProcessorEditor* KelvaneProcessor::createEditor()
{
    return new KelvaneEditor (*this);
}

void KelvaneProcessor::prepareToPlay (double newSampleRate, int)
{
    engine.prepare (newSampleRate);
    keyboardState.reset();
    screenKeyboard.clear();
    sampleRate = std::max (newSampleRate, 8000.0);
    wasMelodyPlaying = wasHostPlaying = melodyHeldByStop = false;
    resetMelodyMarkers (true);
}

// ---- melody hand-over ----------------------------------------------------------

kv::Melody KelvaneProcessor::getMelody()
{
    const juce::SpinLock::ScopedLockType lock (melodyLock);
    return sharedMelody;
}

bool KelvaneProcessor::setMelody (const kv::Melody& melody)
{
    if (! melody.valid())
        return false;
    {
        const juce::SpinLock::ScopedLockType lock (melodyLock);
        sharedMelody = melody;
        ++melodyVersion;
    }
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
    return true;
}

// The markers belong to the audio thread: the restart is requested here and carried
// out at the start of the next block.
void KelvaneProcessor::resetPhrase()
{
    displayStep = -1;
    phraseResetRequested = true;
}

void KelvaneProcessor::setMelodyPlaying (bool on) noexcept
{
    melodyPlaying = on;
    if (! on)
        displayStep = -1;
}

void KelvaneProcessor::resetMelodyMarkers (bool alsoDisplayAndBeat) noexcept
{
    lastMelodyStep = noMelodyStep;
    tieOpen = false;
    melodySilent = true;
    if (alsoDisplayAndBeat)
    {
        displayStep = -1;
        melodyBeat = 0.0;
    }
}

// ---- MIDI ----------------------------------------------------------------------

void KelvaneProcessor::setBendFromWheel (int channel, int wheelValue) noexcept
{
    if (channel < 1 || channel > kv::Engine::numChannels)
        return;
    const float semitones = (float) (wheelValue - 8192) / 8192.0f * 2.0f;
    engine.pitchBend[channel - 1] = juce::jlimit (-2.0f, 2.0f, semitones);
}

void KelvaneProcessor::midi (const juce::MidiMessage& m)
{
    if (m.isNoteOn())
        engine.noteOn (m.getChannel(), m.getNoteNumber(), m.getFloatVelocity());
    else if (m.isNoteOff())
        engine.noteOff (m.getChannel(), m.getNoteNumber());
    else if (m.isAllSoundOff())
        engine.panic (m.getChannel(), true);
    else if (m.isAllNotesOff())
        engine.panic (m.getChannel(), false);
    else if (m.isControllerOfType (64))
        engine.sustainPedal (m.getChannel(), m.getControllerValue() >= 64);
    else if (m.isPitchWheel())
        setBendFromWheel (m.getChannel(), m.getPitchWheelValue());
}

// One event of the block: everything goes to the engine, except in melody mode,
// where only all-notes-off, all-sound-off and the pitch wheel are honoured.
void KelvaneProcessor::handleBlockEvent (const juce::MidiMessage& message, bool playingMelody, bool& melodyStopped)
{
    if (! playingMelody)
    {
        midi (message);
        return;
    }
    if (message.isAllSoundOff() || message.isAllNotesOff())
    {
        melodyPlaying = false;
        if (message.isAllSoundOff())
            engine.reset();
        else
            engine.panic (0, false);
        resetMelodyMarkers (true);
        melodyStopped = true;
    }
    else if (message.isPitchWheel())
    {
        setBendFromWheel (kv::Engine::melodyChannel, message.getPitchWheelValue());
    }
}

// ---- the block callback --------------------------------------------------------
//
// One block, in order: the parameter snapshot, the melody hand-over and mode switch,
// the host clock, then the sample loop with its events. Each step is a function below.

void KelvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    if (! buffer.hasBeenCleared())
        buffer.clear();

    const bool playingMelody = readParametersAndMelody();
    const double tempo = followHostClock (playingMelody);
    renderSamples (buffer, midiMessages, playingMelody, tempo);
    midiMessages.clear();
}

// The 86 parameter values into the engine's record, the phrase from the message
// thread (only when the lock is free), and the switch into or out of melody mode.
// Returns whether the melody plays this block.
bool KelvaneProcessor::readParametersAndMelody() noexcept
{
    kv::ParamValues raw;
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = rawParameters[i]->load (std::memory_order_relaxed);
    kv::fromValues (raw, engine.params);

    melodyArp = kv::melodyArpFrom (engine.params); // before the melody overrides below
    currentStepIndex = -1;                         // the phrase or these settings may change now

    const bool resetNow = resetRequested.exchange (false);
    if (phraseResetRequested.exchange (false))
        resetMelodyMarkers (true);

    if (melodyLock.tryEnter())
    {
        const int version = melodyVersion.load();
        if (version != audioMelodyVersion)
        {
            audioMelody = sharedMelody;
            audioMelodyVersion = version;
        }
        melodyLock.exit();
    }

    const bool playingMelody = melodyPlaying.load();
    if (playingMelody)
    {
        engine.params.arp = 0;
        engine.params.sequenceMode = 0;
        engine.params.glide = std::max (engine.params.glide, 0.045f);
        engine.params.accent = std::max (engine.params.accent, 0.45f);
    }
    engine.paramsChanged();

    if (resetNow || playingMelody != wasMelodyPlaying)
    {
        if (resetNow)
        {
            engine.reset();
            screenKeyboard.clear(); // notes queued from the screen before the reset are dropped
        }
        engine.panic (0, false);
        if (playingMelody)
        {
            engine.movementMode = engine.currentMovementMode();
            engine.lastStep = kv::Engine::noStep;
        }
        resetMelodyMarkers (true);
        melodyHeldByStop = false;
    }
    return playingMelody;
}

// The host's tempo and position into the engine's clock; in melody mode also the
// melody clock's stop, jump and drift rules. Returns the tempo the block runs at.
double KelvaneProcessor::followHostClock (bool playingMelody) noexcept
{
    // A tempo or position counts only when the host gives one: without a tempo the
    // melody plays at its own, without a position the clocks run freely.
    double tempo = 145.0, ppq = 0.0;
    bool playing = false, tempoValid = false, ppqValid = false;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                tempo = *bpm;
                tempoValid = isValidTempo (tempo);
            }
            if (const auto hostPpq = position->getPpqPosition())
            {
                ppq = *hostPpq;
                ppqValid = std::isfinite (ppq) && std::abs (ppq) < 1.0e9;
            }
            playing = position->getIsPlaying();
        }
    }

    if (playingMelody)
    {
        if (wasMelodyPlaying && wasHostPlaying && ! playing && ppqValid)
        {
            melodyHeldByStop = true;
            engine.panic (kv::Engine::melodyChannel, false);
            resetMelodyMarkers (false);
            displayStep = -1;
        }
        if (! ppqValid)
            melodyHeldByStop = false;
        if (ppqValid && playing)
        {
            melodyHeldByStop = false;
            // Two and a half samples of drift is rounding, more is a jump. A tempo that
            // is not a number would make every jump look like rounding.
            const double jumpTempo = std::isfinite (tempo) ? std::max (tempo, 20.0) : 145.0;
            const double drift = jumpTempo * 2.5 / (60.0 * sampleRate);
            if (std::abs (melodyBeat - ppq) > drift)
            {
                engine.panic (kv::Engine::melodyChannel, false);
                resetMelodyMarkers (false);
            }
            melodyBeat = ppq;
        }
        if (! tempoValid)
            tempo = audioMelody.tempo;
    }

    if (! std::isfinite (tempo))
        tempo = 145.0;
    tempo = juce::jlimit (20.0, 400.0, tempo);
    engine.transport (tempo, ppq, playing, ppqValid);

    wasHostPlaying = playing;
    wasMelodyPlaying = playingMelody;
    return tempo;
}

// Per sample: the events due at that sample (the on-screen keyboard's at the first),
// the melody scheduler, then one engine sample. While the melody scheduler has no work,
// the samples up to the next event render as one run of the engine. Publishes the
// block's peak.
void KelvaneProcessor::renderSamples (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages, bool playingMelody,
                                      double tempo)
{
    const int numSamples = buffer.getNumSamples();
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    const double beatsPerSample = tempo / (60.0 * sampleRate);

    auto event = midiMessages.cbegin();
    const auto end = midiMessages.cend();
    bool melodyStopped = false;
    float peak = 0.0f;
    float discarded[64]; // the right side of a mono output

    for (int j = 0; j < numSamples;)
    {
        if (j == 0) // the on-screen keyboard's notes join at the start of the block
            screenKeyboard.drain ([&] (const juce::MidiMessage& m) { handleBlockEvent (m, playingMelody, melodyStopped); });

        for (; event != end && (*event).samplePosition <= j; ++event)
        {
            const auto metadata = *event;
            if (metadata.numBytes <= 3)
                handleBlockEvent (metadata.getMessage(), playingMelody, melodyStopped);
        }

        if (playingMelody && ! melodyStopped && ! melodyHeldByStop)
        {
            renderMelodyStep();
            melodyBeat += beatsPerSample;
            float l = 0.0f, r = 0.0f;
            engine.render (l, r);
            left[j] = l;
            if (right != nullptr)
                right[j] = r;
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
            ++j;
            continue;
        }

        int next = event != end ? std::clamp ((*event).samplePosition, j + 1, numSamples) : numSamples;
        if (right == nullptr)
            next = std::min (next, j + (int) std::size (discarded));
        const int count = next - j;
        float* rightRun = right != nullptr ? right + j : discarded;
        engine.render (left + j, rightRun, count);
        for (int k = 0; k < count; ++k)
            peak = std::max ({ peak, std::abs (left[j + k]), std::abs (rightRun[k]) });
        j = next;
    }

    if (melodyStopped)
        wasMelodyPlaying = false;

    uint32_t peakBits;
    std::memcpy (&peakBits, &peak, sizeof (peak));
    outputPeak = peakBits;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelvaneProcessor();
}

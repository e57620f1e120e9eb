#pragma once
// KelvaneProcessor: the audio processor a host creates. It owns the 86 parameters,
// the engine, the on-screen keyboard state and the two copies of the Melody Lab
// phrase (one for the message thread, one for the audio thread).
//
// Threads: `prepareToPlay`, `processBlock` and `midi` run on the audio thread and
// never allocate or wait. Program changes, melody edits and state calls come from the
// message thread (or the host's own non-audio thread); they cross to the audio thread
// only through the parameters' atomics, the atomics below and `melodyLock`, which the
// audio thread only ever tries. The program and state calls (program changes, state
// and patch reads and writes) are serialised with each other by `stateLock`, which the
// audio thread never takes.
//
// A program change on a thread other than the message thread (a host's own thread) sets
// the values without reporting them through the parameters: the plug-in wrappers hold
// reports made off the message thread and send them with a later audio block, and a host
// that applies them after restoring a saved state turns the saved sound into the unedited
// program. A VST3 host hears each value at once through its component handler
// (`Vst3HostEdits`), on its own thread, so its copies follow; the editor picks the values
// up through `unreportedValueChanges`.

#include "engine/Engine.h"
#include "melody/Melody.h"
#include "melody/MelodyPlayback.h"
#include "shell/Params.h"
#include "shell/ScreenKeyboardQueue.h"
#include "shell/Vst3HostEdits.h"
#include "sounds/FactoryBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstring>
#include <limits>

namespace kv
{
struct Refusal; // StateReader.h
}

class KelvaneProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions
{
public:
    KelvaneProcessor();
    ~KelvaneProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    // ---- juce::AudioProcessor (the host) ----
    const juce::String getName() const override { return "Kelvane"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    double getTailLengthSeconds() const override { return 12.0; }
    int getNumPrograms() override { return kv::numPresets; }
    int getCurrentProgram() override { return currentProgram.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void releaseResources() override {}
    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // ---- juce::VST3ClientExtensions ----
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    // ---- State and patch files (message thread or the host's state thread) ----
    // A refused state or file returns false and changes nothing; `why`, when given,
    // receives the rule it broke.
    bool restorePatch (const void* data, int size, kv::Refusal* why = nullptr);
    // Replaces `file` only with a complete patch; on failure the previous file is as it
    // was and `error`, when given, says why.
    bool savePatchFile (const juce::File& file, juce::String* error = nullptr);
    bool loadPatchFile (const juce::File& file, kv::Refusal* why = nullptr);

    // ---- Melody hand-over (message thread) ----
    kv::Melody getMelody();
    bool setMelody (const kv::Melody& melody);
    void resetPhrase();
    // MELODY ON: the phrase plays in place of the keys; off clears the shown step.
    void setMelodyPlaying (bool on) noexcept;

    // ---- Melody Lab MIDI export (message thread) ----
    // Standard MIDI files (type 0, 960 ticks per quarter note) written through a
    // temporary file that replaces `file` only when complete; false leaves no file.
    // The phrase as it plays, with the current arpeggiator settings:
    bool exportMelody (const juce::File& file);
    // The current sound's sequence or single-root arpeggio on `rootNote` at `bpm`:
    bool exportFactoryMidi (const juce::File& file, int rootNote, int bpm) const;
    // The parameter values as the block callback turns them into the engine's record.
    kv::Params currentParams() const noexcept;

    // Routes one MIDI message to the engine (audio thread).
    void midi (const juce::MidiMessage& message);

    // ---- What the editor and the message thread share with the audio thread ----
    // Parameter values through `parameters`; notes through `keyboardState`; the rest
    // through these atomics. Nothing here makes the audio thread wait.
    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;
    std::atomic<int> currentProgram { 0 };
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> melodyPlaying { false };
    std::atomic<int> displayStep { -1 };
    std::atomic<int> melodyVersion { 0 };
    std::atomic<bool> phraseResetRequested { false };
    // Counts program changes whose values no parameter listener heard of.
    std::atomic<int> unreportedValueChanges { 0 };
    // The peak of the last block.
    float getOutputPeak() const noexcept;

    // Read-only view of the engine for analysis tools and tests (between blocks only).
    const kv::Engine& getEngine() const noexcept { return engine; }

    // `lastMelodyStep` when no step has started since the last phrase reset. Not -1:
    // a host pre-roll reaches step -1 of the loop before the phrase start.
    static constexpr int64_t noMelodyStep = std::numeric_limits<int64_t>::min();

private:
    // The block callback's steps, in order (audio thread).
    bool readParametersAndMelody() noexcept;
    double followHostClock (bool playingMelody) noexcept;
    void renderSamples (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages, bool playingMelody, double tempo);
    void handleBlockEvent (const juce::MidiMessage& message, bool playingMelody, bool& melodyStopped);
    void renderMelodyStep() noexcept;
    void resetMelodyMarkers (bool alsoDisplayAndBeat) noexcept;
    void setBendFromWheel (int channel, int wheelValue) noexcept;

    void pinRestoredValues (const juce::ValueTree& state);
    void setProgramValues (int index, bool reportEach);

    // Program changes, state and patch reads and writes, one at a time (never the audio thread).
    juce::CriticalSection stateLock;
    // The program of the state just restored, until the next program change: a host selecting
    // it again is re-stating the restored program, not asking for the factory sound.
    int restoredProgram = -1;
    Vst3HostEdits hostEdits; // under stateLock
    // Ardour sets the program before restoring a saved state and copies the edits it heard
    // into its own controls, which it later writes back over the restored values: there a
    // program chosen from the host's thread stays silent. (Its headless session tool runs
    // under another name from Ardour's own folder.)
    const bool hostRewritesRestoredValues = runsInArdour();
    static bool runsInArdour();

    // Audio thread only.
    kv::Engine engine;

    ScreenKeyboardQueue screenKeyboard;
    std::atomic<uint32_t> outputPeak { 0 };
    std::array<std::atomic<float>*, kv::numParams> rawParameters {};

    juce::SpinLock melodyLock;
    kv::Melody sharedMelody;
    kv::Melody audioMelody;
    int audioMelodyVersion = 0;
    bool wasMelodyPlaying = false;
    bool tieOpen = false;
    bool melodySilent = true;
    double melodyBeat = 0.0;
    double sampleRate = 48000.0;
    int64_t lastMelodyStep = noMelodyStep;
    kv::MelodyArp melodyArp;
    bool wasHostPlaying = false;
    bool melodyHeldByStop = false;

    // Timing of the step under the melody clock, computed once per step and block
    // (the phrase and the arpeggiator settings change only between blocks).
    kv::PlayedStep currentStep;
    int currentStepIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvaneProcessor)
};

#pragma once
// MelodyPanel: the MELODY LAB page. Shows the phrase as a piano roll, edits its settings
// and single steps, generates, mutates and reseeds it, switches MELODY ON, sets the
// shared arpeggiator and exports the phrase (or the sound's factory movement) as a MIDI
// file by saving or by dragging.
//
// The panel keeps its own copy of the phrase and hands it to the processor after every
// change; a 20 Hz timer follows the processor (playing step, MELODY ON, and a phrase or
// arpeggiator changed elsewhere). Message thread only; everything is in the panel's own
// units (the editor scales it with the canvas).

#include "editor/MidiDragButton.h"
#include "melody/Melody.h"
#include "melody/MelodyArp.h"
#include "shell/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class MelodyPanel : public juce::Component, private juce::Timer
{
public:
    explicit MelodyPanel (KelvaneProcessor&);
    ~MelodyPanel() override;

    // Shows the processor's phrase, MELODY ON and arpeggiator settings.
    void refresh();
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    // The grid, in panel units: x 54 .. width − 20, y 211 .. 420.
    juce::Rectangle<int> rollBounds() const;

    // The export of the chosen source to `file`; false leaves no file (and an older file
    // as it was).
    bool exportMidi (const juce::File& file);
    // SAVE MIDI: one asynchronous chooser at a time.
    void saveMidi();
    // What the chooser's result does: nothing for an empty file (cancelled), otherwise
    // exports to it and reports. Releases the chooser.
    void midiChosen (const juce::File& chosen);
    bool isChoosingMidi() const noexcept { return chooser != nullptr; }
    // DRAG MIDI: exports into the application-data folder's "Kelvane/MIDI Exports", then
    // drags the finished file out of the DRAG MIDI button.
    void dragMidi();
    void dragMidiIn (const juce::File& folder);
    // Starts the operating system's drag of one finished file; replaceable for tests.
    std::function<bool (const juce::File&)> startFileDrag;

    const kv::Melody& shownMelody() const noexcept { return melody; }
    int getSelectedStep() const noexcept { return selectedStep; }

    // Component IDs of the panel's own controls; the settings controls carry their
    // setting's name ("key", "scale", … "tempo"), the ARP combos their parameter's id.
    static constexpr const char* melodyOnId = "melodyOn";
    static constexpr const char* exportSourceId = "exportSource";
    static constexpr const char* seedId = "seed";
    static constexpr const char* statusId = "melodyStatus";
    static constexpr const char* stepInfoId = "stepInfo";
    static constexpr const char* degreeId = "degree";

private:
    void timerCallback() override;
    void updateSelected();
    void settingsChanged (bool gateSlider);
    void commit();
    void generateFromSeedText();
    void newSeed();
    void mutate();
    void stepTogglesChanged();
    void showStatus (const juce::String&);
    void setArpGate (int percent);
    bool arpOn() const noexcept { return arpCopy.mode != 0; }
    int rows() const noexcept;
    void paintGrid (juce::Graphics&) const;
    void paintSteps (juce::Graphics&) const;

    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    static constexpr int numSettings = 14;
    static constexpr juce::uint32 mutedText = 0xff91a5bb; // a shade darker than the frame's

    KelvaneProcessor& processor;
    kv::Melody melody;
    int selectedStep = 0;
    int shownStep = -1;
    kv::MelodyArp arpCopy;
    bool updating = false;
    std::unique_ptr<juce::FileChooser> chooser;

    juce::ToggleButton melodyOnToggle { "MELODY ON" };
    juce::ComboBox arpBox, rateBox, octavesBox, exportBox;
    std::array<juce::Label, numSettings> settingLabels;
    std::array<std::unique_ptr<juce::Component>, numSettings> settingControls; // a ComboBox or a Slider per setting
    juce::TextButton generateButton { "GENERATE" }, newSeedButton { "NEW SEED" }, mutateButton { "MUTATE" }, saveButton { "SAVE MIDI" };
    MidiDragButton dragButton { "DRAG MIDI" };
    juce::TextEditor seedEditor;
    juce::Label status, stepInfo;
    juce::Slider degreeSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::ToggleButton restToggle { "Rest" }, accentToggle { "Accent" }, slideToggle { "Slide" }, lockToggle { "Lock step" };
    std::array<std::unique_ptr<ComboBoxAttachment>, 3> arpAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MelodyPanel)
};

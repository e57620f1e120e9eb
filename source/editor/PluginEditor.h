#pragma once
// KelvaneEditor: the plug-in's window. Everything is laid out on a fixed 1120 x 880
// canvas and shown uniformly scaled to the window. The frame (header, master output and
// meter, page buttons, preset row, PANIC, status line, macro strip, keyboard, footer)
// shows on every page; the five parameter pages move the same parameter controls into
// their groups, and the MELODY LAB and BROWSER pages hold their own panels.
//
// Message thread only. It shares with the audio thread only parameter values (through
// the parameter tree), the processor's atomics and `keyboardState`.

#include "editor/CaveLook.h"
#include "editor/EditorPage.h"
#include "editor/MelodyPanel.h"
#include "editor/ParameterControls.h"
#include "editor/PresetBrowser.h"
#include "editor/PreviewCards.h"
#include "editor/StaticLayer.h"
#include "editor/WaveEditor.h"
#include "shell/PluginProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>
#include <vector>

class KelvaneEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit KelvaneEditor (KelvaneProcessor&);
    ~KelvaneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // ---- Page model: exactly one page shows ----
    void showMovementPage (bool movement); // MOVEMENT when true, SOUND when false
    void showDesignPage();
    void showModPage();
    void showEffectsPage();
    void showMelodyPage();
    void showBrowserPage();
    void showPage (EditorPage);
    EditorPage getPage() const noexcept { return page; }

    // ---- Presets ----
    void refreshPresets();
    void stepPreset (int delta);

    // ---- Patch files ----
    void choosePatch (bool save);
    // The same with the patch folder given (the documents folder's "Kelvane Patches").
    void choosePatchIn (const juce::File& folder, bool save);
    // What the chooser's result does: nothing for an empty file (cancelled), otherwise
    // saves or loads it and reports in the status line. Releases the chooser.
    void patchChosen (bool save, const juce::File& chosen);
    bool isChoosingPatch() const noexcept { return chooser != nullptr; }
    static juce::File patchFolder();

    // ---- Window size and wave scanning ----
    void fitScreen();
    double getScale() const noexcept { return scale; }
    void editWaveAt (float x);

    // Canvas-unit component IDs of the frame's combo boxes (the parameter controls carry
    // their parameter ids).
    static constexpr const char* sizeBoxId = "sizeBox";
    static constexpr const char* categoryBoxId = "categoryBox";
    static constexpr const char* presetBoxId = "presetBox";
    static constexpr const char* statusLineId = "statusLine";
    static constexpr const char* melodyPanelId = "melodyPanel";

private:
    void categoryChanged();
    void sizeChosen();
    void layoutFrame();
    void setPageButtons();
    void noteChangedPixels();
    void paintFrameAndPage (juce::Graphics&) const;
    void fillBackground (juce::Graphics&) const;
    void paintHeader (juce::Graphics&) const;
    void paintFooter (juce::Graphics&) const;
    bool onParameterPage() const noexcept;
    juce::TextButton* pageButton (EditorPage);

    KelvaneProcessor& processor;
    CaveLook look;
    // Declared before every child, so it outlives them all.
    StaticLayer staticLayer { *this };
    juce::TooltipWindow tooltipWindow { this, 650 };
    WaveEditor waveEditor;
    WaveScan waveScan { processor.parameters };
    juce::TextButton modButton { "MOD / ENV" }, effectsButton { "EFFECTS" };
    juce::ComboBox categoryBox, presetBox, sizeBox;
    std::vector<juce::Component*> scaled;
    juce::TextButton previousButton { "<" }, nextButton { ">" }, panicButton { "PANIC" };
    juce::MidiKeyboardComponent keyboard { processor.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };
    juce::TextButton soundButton { "SOUND" }, movementButton { "ARP / MOTION" }, designButton { "DESIGN" },
        melodyLabButton { "MELODY LAB" };
    juce::ToggleButton melodyOnToggle { "MELODY ON" };
    // The Melody Lab panel goes here, in the canvas area `panelArea` on its own page.
    MelodyPanel melodyPanel { processor };
    juce::TextButton browserButton { "BROWSER" };
    PresetBrowser browser { processor }; // in the same area on the BROWSER page
    juce::TextButton savePatchButton { "SAVE PATCH" }, loadPatchButton { "LOAD PATCH" };
    juce::Label statusLine;
    std::unique_ptr<juce::FileChooser> chooser;
    EditorPage page = EditorPage::sound;
    juce::Image logo;
    juce::Rectangle<int> logoArea;
    juce::Image logoVisible; // the visible part of the logo, null when nothing shows
    PreviewCards previewCards { processor.parameters };
    std::unique_ptr<ParameterControls> controls;
    float levelMeter = 0.0f;
    float paintedLevel = -1.0f;             // the meter level the static layer shows
    PreviewCards::Inputs paintedPreview {}; // the preview inputs the static layer shows
    int lastProgram = -1;
    int lastUnreportedChanges = 0;
    double scale = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvaneEditor)
};

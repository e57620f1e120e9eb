#pragma once
// ParameterControls: one control per parameter (a name label plus a knob or a combo box),
// bound to the processor's parameter tree. The parameter pages own no controls: showing a
// page moves the controls its table names into the grid, so a parameter listed on two
// pages is one component that moves. The master output knob and the macro strip show on
// every page. Message thread only; everything is in canvas units (the editor scales).

#include "editor/EditorPage.h"
#include "editor/ReadableSlider.h"
#include "shell/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class KelvaneProcessor;

class ParameterControls
{
public:
    // Builds the 86 controls and their attachments and adds every control to `owner`.
    ParameterControls (KelvaneProcessor&, juce::Component& owner);
    // Attachments are released before the controls they drive.
    ~ParameterControls();

    // Hides every control, then places and shows those of `page` and the frame's master
    // output knob and macro strip (canvas units).
    void layout (EditorPage page);
    // Per parameter, in parameter order: its label, its knob if any, its combo box if any.
    void collectScaled (std::vector<juce::Component*>& out);
    // The controls that change only on a click, a selection or a page change: every
    // label and combo box (the knobs move with the sound and stay live).
    void collectStatic (std::vector<juce::Component*>& out);
    // Group panels and titles, the routing guide (MOD / ENV) and the macro cards.
    void paint (juce::Graphics&, EditorPage page) const;
    // Canvas areas `paint` fills with an opaque colour on `page` (group panels, macro cards).
    static void addOpaqueAreas (juce::RectangleList<float>& areas, EditorPage page);
    // The timer's rules: the filter ADSR controls follow the filter envelope mode; the
    // sequence and latch boxes are locked while the Melody Lab plays.
    void updateEnabling (bool melodyPlaying);
    // Every control to the value its parameter holds, for values set without telling the
    // parameters' listeners (a program chosen by the host on its own thread).
    void showCurrentValues();

    juce::Label& label (int index) { return *labels[(size_t) index]; }
    ReadableSlider* knob (int index) { return knobs[(size_t) index].get(); }      // null for a choice
    juce::ComboBox* comboBox (int index) { return combos[(size_t) index].get(); } // null for a knob

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    void createControl (int index, juce::AudioProcessorValueTreeState&, juce::Component& owner);
    void applyFixedChanges();
    void place (int index, int x, int y);

    KelvaneProcessor& processor;
    std::array<std::unique_ptr<juce::Label>, kv::numParams> labels;
    std::array<std::unique_ptr<ReadableSlider>, kv::numParams> knobs;
    std::array<std::unique_ptr<juce::ComboBox>, kv::numParams> combos;
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ComboBoxAttachment>> comboAttachments;

    JUCE_DECLARE_NON_COPYABLE (ParameterControls)
};

#pragma once
// CaveLook: the editor's dark style. The main editor installs it on itself, so every
// child (knobs, combo boxes, buttons, menus, tooltips, the on-screen keyboard) draws
// with these colours and these six operations. Message thread only; no state beyond
// the colours registered with the base look.

#include <juce_gui_basics/juce_gui_basics.h>

class CaveLook : public juce::LookAndFeel_V4
{
public:
    CaveLook();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // The component name of a slider's value box; such labels draw as value labels.
    static constexpr const char* valueLabelName = "ParameterValue";

    // Buttons with these texts are drawn lit while they are enabled: the one main
    // action of the panel they sit in.
    static bool isPrimaryText (const juce::String& text);
};

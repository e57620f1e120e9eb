#pragma once
// A slider whose value text has a fixed number of decimals, trailing zeros kept
// ("0.50", "0.005"), or a rounded integer with none ("1235"). Shift held when a drag
// starts makes that drag five times finer.

#include <juce_gui_basics/juce_gui_basics.h>

class ReadableSlider : public juce::Slider
{
public:
    explicit ReadableSlider (int decimalsToShow) : decimals (decimalsToShow) {}

    juce::String getTextFromValue (double value) override;
    void mouseDown (const juce::MouseEvent&) override;

    static constexpr int dragPixels = 250;      // the full range, as the toolkit's default
    static constexpr int fineDragPixels = 1250; // with Shift

private:
    const int decimals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReadableSlider)
};

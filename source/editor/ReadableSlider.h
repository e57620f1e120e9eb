#pragma once
// A slider whose value text has a fixed number of decimals, trailing zeros kept
// ("0.50", "0.005"), or a rounded integer with none ("1235").

#include <juce_gui_basics/juce_gui_basics.h>

class ReadableSlider : public juce::Slider
{
public:
    explicit ReadableSlider (int decimalsToShow) : decimals (decimalsToShow) {}

    juce::String getTextFromValue (double value) override;

private:
    const int decimals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReadableSlider)
};

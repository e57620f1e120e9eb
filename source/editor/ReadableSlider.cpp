#include "editor/ReadableSlider.h"
#include "shell/ValueText.h"

juce::String ReadableSlider::getTextFromValue (double value)
{
    return valueText (value, decimals);
}

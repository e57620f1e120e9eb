/*
 * Formats the value through valueText with the fixed decimals, and sets the drag sensitivity from
 * Shift before the base class begins each drag.
 */
#include "editor/ReadableSlider.h"
#include "shell/ValueText.h"

juce::String ReadableSlider::getTextFromValue (double value)
{
    return valueText (value, decimals);
}

void ReadableSlider::mouseDown (const juce::MouseEvent& e)
{
    setMouseDragSensitivity (e.mods.isShiftDown() ? fineDragPixels : dragPixels);
    juce::Slider::mouseDown (e);
}

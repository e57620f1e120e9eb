#include "editor/MidiDragButton.h"

void MidiDragButton::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    juce::TextButton::mouseDown (e);
}

void MidiDragButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDrag (e);
    // Screen pixels: the button itself is drawn scaled with the editor's canvas.
    if (dragStarted || e.getScreenPosition().getDistanceFrom (e.getMouseDownScreenPosition()) < dragDistance)
        return;
    dragStarted = true;
    if (onDragOut)
        onDragOut();
}

#include "editor/MidiDragButton.h"

void MidiDragButton::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    juce::TextButton::mouseDown (e);
}

void MidiDragButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDrag (e);
    if (dragStarted || e.getDistanceFromDragStart() < dragDistance)
        return;
    dragStarted = true;
    if (onDragOut)
        onDragOut();
}

/*
 * Turns mouse input on the strip into callbacks: a pop-up-menu press fires only `onMenu`. A plain
 * press sets `dragging`, starts the drag and scans. Drags scan while that holds, and release ends
 * it once.
 */
#include "editor/WaveEditor.h"

WaveEditor::WaveEditor()
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setTooltip ("Drag/click to scan the wave. Right click: select wavetable family.");
}

WaveEditor::~WaveEditor() = default;

float WaveEditor::fractionOf (const juce::MouseEvent& e) const
{
    // `jmax` guards a zero width, and the result is unclamped: x 400 on width 320 gives 1.25.
    return e.position.x / (float) juce::jmax (1, getWidth());
}

void WaveEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onMenu)
            onMenu();
        return;
    }
    dragging = true;
    if (onDragStart)
        onDragStart();
    if (onScan)
        onScan (fractionOf (e));
}

void WaveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging && onScan)
        onScan (fractionOf (e));
}

void WaveEditor::mouseUp (const juce::MouseEvent&)
{
    if (dragging && onDragEnd)
        onDragEnd();
    dragging = false;
}

#pragma once
// MidiDragButton: a text button that starts an export-and-drag instead of clicking.
// A press clears `dragStarted`; the first time a drag reaches 6 screen pixels from the
// press point the flag is set and `onDragOut` is called, once per press. A plain click does
// nothing (no `onClick` is set).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MidiDragButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    static constexpr int dragDistance = 6;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    std::function<void()> onDragOut;
    bool dragStarted = false;
};

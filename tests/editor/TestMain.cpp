// The editor tests run with JUCE's GUI initialised, as inside a host (a display is needed:
// ctest runs under xvfb-run).

#include "../gui/XAtoms.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // A bare test display has no window manager: pop-up menus and dialogs need its atoms.
    const WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

// The editor tests run with JUCE's message manager alive and a display (Xvfb in CI).

#include "../gui/XAtoms.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    createWindowManagerAtoms(); // the tests open real windows (menus, choosers)
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

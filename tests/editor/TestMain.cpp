// The editor tests run with JUCE's GUI initialised, as inside a host (a display is needed:
// ctest runs under xvfb-run).

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Last: Xlib defines macros (None, Status) that clash with names in other headers.
#include <X11/Xlib.h>

int main (int argc, char** argv)
{
    // A bare test display has no window manager, so the window-type atoms that JUCE only
    // looks up (never creates) are missing, and the first pop-up menu fails with BadAtom.
    // Creating them on a connection held open for the whole run stands in for the manager.
    Display* display = XOpenDisplay (nullptr);
    if (display != nullptr)
        for (const char* name : { "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "WM_PROTOCOLS", "WM_TAKE_FOCUS",
                                  "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE" })
            XInternAtom (display, name, False);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (display != nullptr)
        XCloseDisplay (display);
    return result;
}

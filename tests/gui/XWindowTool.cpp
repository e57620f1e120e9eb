// Small X11 chores for the Standalone window test, where no window manager runs:
//   x-window-tool atoms        create the window-manager atoms JUCE expects
//   x-window-tool close WINDOW ask a window to close, as a title bar's close button does
//                              (WM_DELETE_WINDOW); the Standalone saves its state then.

#include "XAtoms.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], "atoms") == 0)
        return WindowManagerAtoms().ok() ? 0 : 1; // the test display runs with -noreset
    if (argc != 3 || std::strcmp (argv[1], "close") != 0)
    {
        std::fprintf (stderr, "usage: x-window-tool atoms | close WINDOW_ID\n");
        return 2;
    }
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 1;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) std::strtoul (argv[2], nullptr, 0);
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    XSync (display, False);
    XCloseDisplay (display);
    return 0;
}

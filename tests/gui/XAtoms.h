#pragma once
// JUCE 7.0.5 looks up some window-manager atoms without creating them and then sets
// window properties with them; on a bare X server (Xvfb without a window manager) they do
// not exist and the first window ends the process with BadAtom. Creating them first, as
// any window manager would, makes such a display usable. Keeps one connection open for
// the rest of the process.

bool createWindowManagerAtoms();

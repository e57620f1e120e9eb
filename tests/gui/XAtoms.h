#pragma once
// JUCE 7.0.5 looks up some window-manager atoms without creating them and then sets
// window properties with them; on a bare X server (Xvfb without a window manager) they do
// not exist and the first window ends the process with BadAtom. Creating them first, as
// any window manager would, makes such a display usable. A server started without
// -noreset forgets its atoms when its last client leaves, so the connection stays open
// while the object lives.

struct WindowManagerAtoms
{
    WindowManagerAtoms();  // creates the atoms on a connection it keeps
    ~WindowManagerAtoms(); // closes it
    bool ok() const noexcept { return connection != nullptr; }

private:
    void* connection = nullptr;
};

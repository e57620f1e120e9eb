// The editor's SAVE PATCH / LOAD PATCH: one asynchronous chooser at a time, results
// reported in the status line.

#include "editor/FrameRules.h"
#include "editor/PluginEditor.h"

// The Documents folder's "Kelvane Patches" subfolder. It is not created here: saving creates it in
// choosePatchIn, while loading opens the chooser there whether or not it exists.
juce::File KelvaneEditor::patchFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Kelvane Patches");
}

void KelvaneEditor::choosePatch (bool save)
{
    choosePatchIn (patchFolder(), save);
}

void KelvaneEditor::choosePatchIn (const juce::File& folder, bool save)
{
    // A chooser is already open, so this press is dropped; chooser is cleared only in patchChosen,
    // once that chooser has delivered.
    if (chooser != nullptr)
        return;
    // createDirectory also succeeds when the folder already exists, so only a real failure stops a
    // save.
    if (save && ! folder.createDirectory())
    {
        statusLine.setText ("Cannot create patch folder", juce::dontSendNotification);
        return;
    }
    chooser = std::make_unique<juce::FileChooser> (save ? "Save your sound" : "Load your sound", folder.getChildFile ("My Sound.kvpatch"),
                                                   "*.kvpatch", true);
    const int mode = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                juce::FileBrowserComponent::warnAboutOverwriting
                          : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The chooser dies with the editor, but a native dialog may still deliver late.
    chooser->launchAsync (mode, [safe = juce::Component::SafePointer<KelvaneEditor> (this), save] (const juce::FileChooser& fc) {
        // A null component means the editor has gone, and the result is dropped.
        if (auto* editor = safe.getComponent())
            editor->patchChosen (save, fc.getResult());
    });
}

void KelvaneEditor::patchChosen (bool save, const juce::File& chosen)
{
    // Cancelling delivers an empty File, which skips straight to releasing the chooser.
    if (chosen != juce::File())
    {
        auto file = chosen;
        // A name typed without an extension gets ".kvpatch" on save only; a loaded file is used as
        // chosen.
        if (save && file.getFileExtension().isEmpty())
            file = file.withFileExtension ("kvpatch");
        const bool done = save ? processor.savePatchFile (file) : processor.loadPatchFile (file);
        if (! done)
            statusLine.setText ("Patch failed: file invalid or unavailable", juce::dontSendNotification);
        else
        {
            statusLine.setText ((save ? "Saved: " : "Loaded: ") + file.getFileName(), juce::dontSendNotification);
            if (! save)
            {
                // After a load the filter returns to all sounds without notifying, and lastProgram
                // takes the processor's current program before refreshPresets rebuilds the list.
                categoryBox.setSelectedId (frame::allSoundsId, juce::dontSendNotification);
                lastProgram = processor.currentProgram;
                refreshPresets();
            }
        }
    }
    // Reached on cancel, failure and success alike, so the next SAVE or LOAD can open a chooser.
    chooser.reset();
}

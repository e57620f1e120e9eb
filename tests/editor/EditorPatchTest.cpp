// SAVE PATCH / LOAD PATCH as the chooser's result reaches the editor, and the status
// line the user reads afterwards.

#include "EditorFixture.h"

using namespace testing_support;

namespace
{
struct EditorPatch : EditorFixture
{
    // Only the unique path of `folderName` is used; SetUp makes it a directory, and TearDown
    // removes it with everything the tests wrote inside.
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        EditorFixture::SetUp();
        folder = folderName.getFile();
        // An ASSERT here ends the test before any case runs when the folder cannot be made, so no
        // save is ever aimed at a missing folder by accident.
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override
    {
        // The fixture's own teardown runs first, and then the folder is deleted recursively.
        EditorFixture::TearDown();
        folder.deleteRecursively();
    }

    // Finds the editor's status label by component ID. When the label is missing, the EXPECT
    // records the failure and an empty string is returned, so the test never dereferences null.
    juce::String status()
    {
        auto* line = findChild<juce::Label> (*editor, KelvaneEditor::statusLineId);
        EXPECT_NE (line, nullptr);
        return line != nullptr ? line->getText() : juce::String();
    }
};

struct SaveCase
{
    const char* chosen;
    const char* written;
};

TEST_F (EditorPatch, SavingAddsTheExtensionOnlyWhenTheNameHasNone)
{
    // A name with no extension gains ".kvpatch" ("Lead" becomes "Lead.kvpatch"). Any existing
    // extension is kept, even a foreign one ("Lead.txt" stays as it is).
    const SaveCase cases[] { { "Lead", "Lead.kvpatch" }, { "Lead.txt", "Lead.txt" }, { "Bass.kvpatch", "Bass.kvpatch" } };
    for (const auto& c : cases)
    {
        // The first argument selects save (true) or load (false); the file is what the chooser
        // returned.
        editor->patchChosen (true, folder.getChildFile (c.chosen));
        EXPECT_EQ (status(), juce::String ("Saved: ") + c.written);
        EXPECT_TRUE (folder.getChildFile (c.written).existsAsFile()) << c.written;
    }
    // The bare name is never written, so the extension is added before the write and not as a
    // rename afterwards.
    EXPECT_FALSE (folder.getChildFile ("Lead").exists());
}

TEST_F (EditorPatch, LoadingRestoresTheSoundAndShowsAllSounds)
{
    processor.setCurrentProgram (57);
    // Saves program 57 under the name "Mine", so that the load at 61 has a known sound to restore.
    editor->patchChosen (true, folder.getChildFile ("Mine"));

    choose (KelvaneEditor::categoryBoxId, 4); // moves to program 20
    ASSERT_EQ (processor.currentProgram, 20);
    // The load names the full file, extension included.
    editor->patchChosen (false, folder.getChildFile ("Mine.kvpatch"));
    EXPECT_EQ (status(), "Loaded: Mine.kvpatch");
    EXPECT_EQ (processor.currentProgram, 57);
    // Loading resets the category filter to item 1, and the preset box then lists the whole bank
    // of 240. Item IDs are one-based, so program 57 shows as selected ID 58.
    EXPECT_EQ (box (KelvaneEditor::categoryBoxId).getSelectedId(), 1);
    EXPECT_EQ (box (KelvaneEditor::presetBoxId).getNumItems(), 240);
    EXPECT_EQ (box (KelvaneEditor::presetBoxId).getSelectedId(), 58);
}

TEST_F (EditorPatch, FailuresAreReportedAndChangeNothing)
{
    const auto garbage = folder.getChildFile ("Broken.kvpatch");
    // A file that exists but holds plain text, so it can be read but not parsed as a patch.
    ASSERT_TRUE (garbage.replaceWithText ("not a patch"));
    processor.setCurrentProgram (33);

    editor->patchChosen (false, garbage);
    EXPECT_EQ (status(), "Patch failed: file invalid or unavailable");
    // The failed load leaves the current program as it was.
    EXPECT_EQ (processor.currentProgram, 33);

    editor->patchChosen (false, folder.getChildFile ("Missing.kvpatch"));
    EXPECT_EQ (status(), "Patch failed: file invalid or unavailable");

    // A save into a folder that does not exist fails with the same message, so a save does not
    // create missing parent folders.
    editor->patchChosen (true, folder.getChildFile ("no such folder").getChildFile ("Lead"));
    EXPECT_EQ (status(), "Patch failed: file invalid or unavailable");
}

TEST_F (EditorPatch, CancellingLeavesTheStatusLine)
{
    editor->patchChosen (true, folder.getChildFile ("Lead"));
    // A cancelled chooser hands over an empty juce::File. Neither a cancelled load nor a cancelled
    // save touches the status line, so the message from the first save survives both.
    editor->patchChosen (false, juce::File());
    editor->patchChosen (true, juce::File());
    EXPECT_EQ (status(), "Saved: Lead.kvpatch");
}

TEST_F (EditorPatch, AFolderThatCannotBeMadeOpensNoChooser)
{
    const auto blocker = folder.getChildFile ("file");
    // A plain file stands where a directory would have to be, so no folder can be created beneath
    // it.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    editor->choosePatchIn (blocker.getChildFile ("Kelvane Patches"), true);
    EXPECT_EQ (status(), "Cannot create patch folder");
    EXPECT_FALSE (editor->isChoosingPatch());
}

TEST_F (EditorPatch, OneChooserAtATimeAndNoneOutlivesTheEditor)
{
    processor.setCurrentProgram (12);
    // Opens a load chooser (false). While it stays open, the save request at 108 must neither
    // replace it nor write a file.
    editor->choosePatchIn (folder, false);
    ASSERT_TRUE (editor->isChoosingPatch());
    editor->choosePatchIn (folder, true); // a second click while one is open is ignored
    EXPECT_TRUE (editor->isChoosingPatch());
    EXPECT_EQ (status(), "");
    EXPECT_FALSE (folder.getChildFile ("My Sound.kvpatch").exists());

    editor.reset(); // the window closes with the chooser still open
    // Pumps the message loop so that any callback still queued for the destroyed chooser gets its
    // chance to run. The unchanged program at 115 shows that no load result reached the processor
    // afterwards.
    runMessages (100);
    EXPECT_EQ (processor.currentProgram, 12);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
} // namespace

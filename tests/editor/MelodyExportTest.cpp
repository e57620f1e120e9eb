// SAVE MIDI and DRAG MIDI as the user meets them: a drag offers only a finished file, a
// save that fails leaves the folder as it was, and the drag button starts one export per
// gesture of at least 6 pixels.

#include "MelodyPanelFixture.h"

using namespace testing_support;

namespace
{
// Runs the panel's exports into a fresh folder. A test double stands in for the real drag to the
// operating system and records what would have been dragged.
struct MelodyExport : MelodyPanelFixture
{
    juce::TemporaryFile folderName;
    juce::File folder;
    std::vector<juce::String> dragged;
    juce::MemoryBlock bytesAtDrag;
    bool dragAccepted = true;

    void SetUp() override
    {
        MelodyPanelFixture::SetUp();
        folder = folderName.getFile();
        ASSERT_TRUE (folder.createDirectory());
        // The replacement drag records each offered file's name and reads its bytes at that
        // moment. That lets a test prove the file was already complete when the drag began.
        panel().startFileDrag = [this] (const juce::File& file) {
            dragged.push_back (file.getFileName());
            bytesAtDrag.reset(); // loading appends
            file.loadFileAsData (bytesAtDrag);
            // The returned flag tells the panel whether the drag started. Setting `dragAccepted`
            // to false drives the panel's refusal path.
            return dragAccepted;
        };
        kv::Melody m;
        m.generate (false);
        // A freshly generated phrase is put into the processor and shown, so every test starts
        // with a Melody Lab phrase that has something to export.
        showPhrase (m);
    }
    void TearDown() override
    {
        MelodyPanelFixture::TearDown();
        folder.deleteRecursively();
    }

    // The phrase as the processor exports it, written elsewhere.
    juce::MemoryBlock expectedMelodyFile()
    {
        // The processor's own exportMelody writes a reference file to a separate temporary
        // location. Panel exports are then compared with it byte for byte.
        juce::TemporaryFile reference (".mid");
        EXPECT_TRUE (processor.exportMelody (reference.getFile()));
        juce::MemoryBlock bytes;
        reference.getFile().loadFileAsData (bytes);
        return bytes;
    }
    // A sound with neither sequencer nor arpeggiator has no factory movement to export.
    void chooseFactoryWithNothingToExport()
    {
        editor_testing::setParameter (processor, "arp", 0.0f);
        editor_testing::setParameter (processor, "sequenceMode", 0.0f);
        // Item 2 of the export source selects the factory movement. With both the arpeggiator and
        // the sequence mode at zero, that source has nothing to write.
        choose (MelodyPanel::exportSourceId, 2);
    }
    juce::StringArray filesInFolder()
    {
        juce::StringArray names;
        // The listing covers only the folder's top level, files and directories alike. Sorting
        // makes the comparisons independent of the order the file system returns.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};

// Returns -1 when the bytes do not parse as a MIDI file or hold anything other than exactly one
// track. Otherwise it counts the note-on messages of that track; with JUCE's default, a note-on of
// velocity zero is not counted.
int noteOnsIn (const juce::MemoryBlock& bytes)
{
    // The stream reads the memory block in place without copying it, so the block must outlive the
    // stream.
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile midi;
    if (! midi.readFrom (in) || midi.getNumTracks() != 1)
        return -1;
    int notes = 0;
    for (const auto* event : *midi.getTrack (0))
        notes += event->message.isNoteOn() ? 1 : 0;
    return notes;
}

TEST_F (MelodyExport, DragOffersTheFinishedFileUnderAFreeName)
{
    const auto expected = expectedMelodyFile();
    // Requiring notes in the reference makes the later byte comparisons meaningful rather than a
    // match of two empty exports.
    ASSERT_GT (noteOnsIn (expected), 0);

    panel().dragMidiIn (folder);
    // The first file is still in the folder, so the second drag must pick the next free name,
    // "(2)".
    panel().dragMidiIn (folder);
    ASSERT_EQ (dragged, (std::vector<juce::String> { "Kelvane Melody.mid", "Kelvane Melody (2).mid" }));
    EXPECT_EQ (bytesAtDrag, expected); // complete when the drag began
    EXPECT_EQ (status(), "Drop on a DAW MIDI track");

    // The host now refuses the drag, and the status line points the user to saving instead.
    dragAccepted = false;
    panel().dragMidiIn (folder);
    EXPECT_EQ (status(), "Use SAVE MIDI instead");
}

TEST_F (MelodyExport, FailedDragsSayWhyAndOfferNothing)
{
    const auto blocker = folder.getChildFile ("file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // The export folder lies beneath a plain file, so it can never be created.
    panel().dragMidiIn (blocker.getChildFile ("MIDI Exports"));
    EXPECT_EQ (status(), "Export folder unavailable");

    chooseFactoryWithNothingToExport();
    panel().dragMidiIn (folder);
    EXPECT_EQ (status(), "Enable factory Seq/Arp, or choose Melody Lab");
    EXPECT_TRUE (dragged.empty());
    // The failed export leaves only the blocker in the folder: no partial or temporary file
    // remains.
    EXPECT_EQ (filesInFolder(), juce::StringArray ("file")); // no half-written export left
}

TEST_F (MelodyExport, SavingAddsMidExtensionAndWritesTheExport)
{
    const auto expected = expectedMelodyFile();
    // "Phrase" gains ".mid" while "Take.mid" keeps its name. Both report the same status.
    for (const auto* name : { "Phrase", "Take.mid" })
    {
        panel().midiChosen (folder.getChildFile (name));
        EXPECT_EQ (status(), "MIDI saved");
    }
    EXPECT_EQ (filesInFolder(), juce::StringArray ("Phrase.mid", "Take.mid"));
    juce::MemoryBlock saved;
    ASSERT_TRUE (folder.getChildFile ("Phrase.mid").loadFileAsData (saved));
    EXPECT_EQ (saved, expected);
    saved.reset(); // loading appends

    // Item 2 of the export source with the sequence mode at 1 exports the sound's own pattern. The
    // test checks only that it contains notes, not the exact bytes.
    editor_testing::setParameter (processor, "sequenceMode", 1.0f); // the sound's own pattern sequence
    choose (MelodyPanel::exportSourceId, 2);
    panel().midiChosen (folder.getChildFile ("Factory"));
    EXPECT_EQ (status(), "MIDI saved");
    ASSERT_TRUE (folder.getChildFile ("Factory.mid").loadFileAsData (saved));
    EXPECT_GT (noteOnsIn (saved), 0);
}

TEST_F (MelodyExport, AFailedSaveKeepsTheOldFileWhole)
{
    const auto old = folder.getChildFile ("Old.mid");
    ASSERT_TRUE (old.replaceWithText ("keep me"));
    const auto aFolder = folder.getChildFile ("Sub.mid");
    // Creating the child file also creates the directory "Sub.mid", so a folder now occupies a
    // name that ends like a MIDI file.
    ASSERT_TRUE (aFolder.getChildFile ("inside").create().wasOk());

    chooseFactoryWithNothingToExport();
    // A save with nothing to export is aimed at an existing file, and its old text must survive
    // intact.
    panel().midiChosen (old);
    EXPECT_EQ (status(), "MIDI save failed");
    EXPECT_EQ (old.loadFileAsString(), "keep me");

    // Switching back to the Melody Lab source (item 1), which has a phrase, means the next failure
    // comes only from the target being a folder.
    choose (MelodyPanel::exportSourceId, 1);
    panel().midiChosen (aFolder); // a folder where the file would go
    EXPECT_EQ (status(), "MIDI save failed");
    EXPECT_TRUE (aFolder.getChildFile ("inside").existsAsFile());
    // Neither failed save left a stray file next to the two that were already there.
    EXPECT_EQ (filesInFolder(), juce::StringArray ("Old.mid", "Sub.mid"));
}

TEST_F (MelodyExport, OneChooserAtATimeAndNoneOutlivesTheEditor)
{
    panel().saveMidi();
    ASSERT_TRUE (panel().isChoosingMidi());
    panel().saveMidi(); // ignored while one is open
    EXPECT_TRUE (panel().isChoosingMidi());
    // Cancelling the dialog hands over an empty juce::File. That closes the chooser without
    // writing a status message.
    panel().midiChosen (juce::File()); // cancelled
    EXPECT_FALSE (panel().isChoosingMidi());
    EXPECT_EQ (status(), "");

    panel().saveMidi();
    editor.reset(); // the window closes with the dialog open
    runMessages (100);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

// A press at (10, 10) on the button, then drags to these x positions.
struct DragCase
{
    const char* what;
    std::vector<float> dragTo;
    int exports;
};

TEST_F (MelodyExport, TheDragButtonExportsOncePerGestureOfSixPixels)
{
    auto& button = control<MidiDragButton> ("DRAG MIDI");
    int exports = 0;
    // Counting replaces the real export, so only the number of starts per gesture is measured.
    button.onDragOut = [&exports] { ++exports; };
    const DragCase cases[] {
        { "a click", {}, 0 },
        { "five pixels", { 12.0f, 15.0f }, 0 },
        { "six pixels", { 16.0f }, 1 },
        { "further dragging starts nothing more", { 16.0f, 40.0f, 90.0f }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        exports = 0;
        const juce::Point<float> down (10.0f, 10.0f);
        // Each case begins with a fresh press, which must clear `dragStarted` left over from the
        // previous case.
        button.mouseDown (editor_testing::mouseEvent (button, down));
        EXPECT_FALSE (button.dragStarted);
        for (float x : c.dragTo)
            button.mouseDrag (editor_testing::mouseEvent (button, { x, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1, down));
        // The release is sent through the Component interface, and virtual dispatch still reaches
        // the button's own override.
        static_cast<juce::Component&> (button).mouseUp (editor_testing::mouseEvent (button, down));
        EXPECT_EQ (exports, c.exports);
        // After the release, `dragStarted` still reports whether this gesture started an export.
        EXPECT_EQ (button.dragStarted, c.exports > 0);
    }
}
} // namespace

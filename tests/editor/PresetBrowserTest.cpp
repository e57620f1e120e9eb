// The BROWSER page as a user meets it inside the open editor: typing a search, the
// no-match state and RESET FILTERS, favourites, loading a sound, and auditioning it.

#include "editor/PresetBrowser.h"
#include "EditorFixture.h"
#include "EditorTestSupport.h"
#include "sounds/FactoryBank.h"

using namespace testing_support;

namespace
{
// Every note event the processor's keyboard state passes on, as the audio thread gets it.
struct NoteRecorder : juce::MidiKeyboardState::Listener
{
    // One recorded callback; on is true for a note-on and false for a note-off, so a test can
    // check both the order and the pairing of events.
    struct Event
    {
        bool on;
        int channel, note;
        float velocity;
    };

    // Registers on construction and unregisters in the destructor, so a recorder made on the stack
    // collects only the events sent while it is in scope, and the keyboard state is never left
    // calling a destroyed listener.
    explicit NoteRecorder (juce::MidiKeyboardState& s) : state (s) { state.addListener (this); }
    ~NoteRecorder() override { state.removeListener (this); }
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ true, channel, note, velocity });
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ false, channel, note, velocity });
    }

    juce::MidiKeyboardState& state;
    // Appended in callback order; each test builds its own recorder, so counts start at zero.
    std::vector<Event> events;
};

struct BrowserPage : EditorFixture
{
    PresetBrowser* browser = nullptr;

    // Every test starts on the BROWSER page; a test may reset the editor and call this again to
    // reopen it.
    void SetUp() override
    {
        EditorFixture::SetUp();
        click ("BROWSER");
        browser = findChild<PresetBrowser> (*editor, PresetBrowser::browserId);
        ASSERT_NE (browser, nullptr);
        ASSERT_TRUE (browser->isVisible());
    }

    // Looks a component up inside the browser by its text or id; a miss is recorded as a test
    // failure that carries the name asked for.
    template <typename Type = juce::Component> Type& child (const juce::String& textOrId)
    {
        auto* c = findChild<Type> (*browser, textOrId);
        EXPECT_NE (c, nullptr) << textOrId;
        return *c;
    }
    juce::ListBox& list() { return child<juce::ListBox> (PresetBrowser::listId); }
    juce::String label (const char* id) { return child<juce::Label> (id).getText(); }
    bool enabled (const char* text) { return child<juce::Button> (text).isEnabled(); }
    // Pumps messages after the click so anything the button posts has landed before the test
    // checks the result.
    void clickInBrowser (const char* text)
    {
        child<juce::Button> (text).triggerClick();
        runMessages();
    }
    // Maps the selected row back to a sound index through the visible list, since rows and sound
    // indices differ once the list is filtered or sorted; -1 means nothing is selected.
    int selectedSound()
    {
        const int row = list().getSelectedRow();
        return row < 0 ? -1 : browser->getVisibleList()[(size_t) row];
    }
    // Selects by sound index rather than by row, failing the test if the sound is not in the
    // current list.
    void selectSound (int index)
    {
        const auto& shown = browser->getVisibleList();
        const auto found = std::find (shown.begin(), shown.end(), index);
        ASSERT_NE (found, shown.end()) << index;
        list().selectRow ((int) (found - shown.begin()));
    }
    // The list's own component for a row, which takes the mouse.
    juce::Component& rowComponent (int row)
    {
        // Takes whatever component sits at the row's centre, so events reach the row's own
        // component; returning the list on a miss keeps the reference valid after the expectation
        // has already failed.
        auto* c = list().getComponentAt (list().getRowPosition (row, true).getCentre());
        EXPECT_TRUE (c != nullptr && c != &list()) << row;
        return c != nullptr ? *c : list();
    }
    // A press and release at x in the row.
    void clickRow (int row, float x)
    {
        auto& r = rowComponent (row);
        const auto e = editor_testing::mouseEvent (r, { x, 10.0f });
        r.mouseDown (e);
        r.mouseUp (e);
    }
    // Inserts one character at a time with a short message pump between them, so each keystroke
    // reaches the browser as its own search change.
    void type (const juce::String& keys)
    {
        auto& search = child<juce::TextEditor> (PresetBrowser::searchBoxId);
        for (auto c : keys)
        {
            search.insertTextAtCaret (juce::String::charToString (c));
            runMessages (5);
        }
    }
    // Calls the button's mouse handlers directly rather than triggerClick, because audition
    // follows the hold: down starts the note and up ends it.
    void pressAudition (bool down)
    {
        juce::Component& b = child<juce::Button> ("HOLD TO AUDITION"); // its mouse handlers, as the mouse calls them
        const auto e = editor_testing::mouseEvent (b, { 10.0f, 10.0f });
        down ? b.mouseDown (e) : b.mouseUp (e);
    }
};

TEST_F (BrowserPage, OpensOnEverySoundWithTheCurrentOneSelected)
{
    // Sets program 57 while no editor is open, then reopens it, so the browser's opening state
    // comes from the processor. The details line shows 058 because preset numbers are one-based
    // and three digits.
    editor.reset();
    processor.setCurrentProgram (57);
    SetUp();
    EXPECT_EQ (label (PresetBrowser::countLabelId), "240 / 240 sounds");
    EXPECT_EQ (selectedSound(), 57);
    const auto& sound = kv::presets()[57];
    EXPECT_EQ (label (PresetBrowser::statusLabelId), juce::String ("Current sound: " + sound.name));
    EXPECT_EQ (label (PresetBrowser::detailsLabelId),
               juce::String ("058  " + sound.name + "\n" + sound.category + "  |  ") + PresetBrowser::character (sound.params));
    EXPECT_TRUE (enabled ("HOLD TO AUDITION")) << "the selected sound is the loaded one";
}

TEST_F (BrowserPage, EveryKeystrokeNarrowsTheList)
{
    // Typing 0 then 42 makes the search 042, which matches only sound 41, so that single match
    // also becomes the selection.
    type ("0");
    const size_t withZero = browser->getVisibleList().size();
    EXPECT_GT (withZero, 1u);
    type ("42");
    ASSERT_EQ (browser->getVisibleList(), std::vector<int> { 41 });
    EXPECT_EQ (label (PresetBrowser::countLabelId), "1 / 240 sounds");
    EXPECT_EQ (selectedSound(), 41);
    EXPECT_EQ (label (PresetBrowser::detailsLabelId), "042  Binary Totem\nSequence  |  Spectral / Sequence / Band-pass");

    auto& search = child<juce::TextEditor> (PresetBrowser::searchBoxId);
    // Escape widens the list back to all 240 but keeps the selected sound rather than jumping to
    // the top.
    search.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessages();
    EXPECT_TRUE (search.isEmpty()) << "Escape clears the search";
    EXPECT_EQ (browser->getVisibleList().size(), 240u);
    EXPECT_EQ (selectedSound(), 41) << "the selection stays on the sound it showed";

    // The search box keeps at most 120 characters: 130 inserted into the emptied box leave 120.
    search.insertTextAtCaret (juce::String::repeatedString ("a", 130));
    EXPECT_EQ (search.getText().length(), 120);
}

TEST_F (BrowserPage, NoMatchDisablesTheActionsAndResetRestoresTheFullList)
{
    // With Favourites only ticked and no favourites marked, nothing can be listed whatever the
    // search.
    browser->setBank (2); // "Acid"
    clickInBrowser ("Favourites only");
    browser->setSearch ("acid");
    EXPECT_TRUE (browser->getVisibleList().empty());
    EXPECT_EQ (list().getSelectedRow(), -1);
    EXPECT_EQ (label (PresetBrowser::countLabelId), "0 / 240 sounds");
    EXPECT_EQ (label (PresetBrowser::detailsLabelId), "No matching sounds. Clear the search or choose another category.");
    for (auto* text : { "LOAD PRESET", "FAVOURITE", "HOLD TO AUDITION" })
        EXPECT_FALSE (enabled (text)) << text;
    // With no selection, loading leaves the program at 0, where it started.
    browser->loadSelected();
    EXPECT_EQ (processor.currentProgram, 0) << "nothing to load";

    // RESET FILTERS clears the search, returns the category box to id 1, unticks Favourites only,
    // and LOAD PRESET is enabled again once sounds are listed.
    clickInBrowser ("RESET FILTERS");
    EXPECT_EQ (browser->getVisibleList().size(), 240u);
    EXPECT_TRUE (child<juce::TextEditor> (PresetBrowser::searchBoxId).isEmpty());
    EXPECT_EQ (child<juce::ComboBox> (PresetBrowser::categoryBoxId).getSelectedId(), 1);
    EXPECT_FALSE (child<juce::Button> ("Favourites only").getToggleState());
    EXPECT_TRUE (enabled ("LOAD PRESET"));
}

TEST_F (BrowserPage, SetBankClampsToTheCategories)
{
    // Indices past the last category clamp to it (40 shows the same as 23), negatives clamp to All
    // categories, and 0 is the first real category.
    const std::pair<int, const char*> cases[] { { 5, "Pluck" },           { 40, "Psy Goa Lines" },  { 23, "Psy Goa Lines" },
                                                { -7, "All categories" }, { -1, "All categories" }, { 0, "Psy Bass" } };
    for (const auto& [index, shown] : cases)
    {
        browser->setBank (index);
        EXPECT_EQ (child<juce::ComboBox> (PresetBrowser::categoryBoxId).getText(), shown) << index;
    }
    // Bank 5 lists sounds 50 to 59, the same list the search tests get with category filter 7.
    browser->setBank (5);
    EXPECT_EQ (browser->getVisibleList(), (std::vector<int> { 50, 51, 52, 53, 54, 55, 56, 57, 58, 59 }));
}

TEST_F (BrowserPage, TheMarkColumnFlipsAFavouriteAndTheFilterFollowsIt)
{
    // A click at x 200 only selects; one at x 33, on the mark, both selects and toggles the
    // favourite.
    clickRow (3, 200.0f);
    EXPECT_EQ (selectedSound(), 3);
    EXPECT_FALSE (browser->isFavourite (3)) << "a click right of the mark only selects";
    clickRow (2, 33.0f);
    EXPECT_EQ (selectedSound(), 2);
    EXPECT_TRUE (browser->isFavourite (2));
    EXPECT_TRUE (child<juce::Button> ("FAVOURITE").getToggleState());

    // The row shows the mark in green; an unmarked row shows a muted "+".
    juce::Image row (juce::Image::ARGB, 1032, 34, true);
    // Paints one row off-screen and scans x 8 to 29 over its full height for a strongly green,
    // low-blue pixel; the image is cleared first so a previous row's paint cannot pass for this
    // one.
    const auto greenInMark = [&] (int r) {
        row.clear (row.getBounds());
        juce::Graphics g (row);
        browser->paintListBoxItem (r, g, row.getWidth(), row.getHeight(), false);
        for (int y = 0; y < 34; ++y)
            for (int x = 8; x < 30; ++x)
                if (auto c = row.getPixelAt (x, y); c.getGreen() > 200 && c.getBlue() < 150)
                    return true;
        return false;
    };
    EXPECT_TRUE (greenInMark (2));
    EXPECT_FALSE (greenInMark (3));

    // Unmarking the only favourite while Favourites only is ticked empties the list at once, so
    // the filter is reapplied on the toggle.
    clickInBrowser ("Favourites only");
    EXPECT_EQ (browser->getVisibleList(), std::vector<int> { 2 });
    clickInBrowser ("FAVOURITE"); // unmarks the last favourite
    EXPECT_FALSE (browser->isFavourite (2));
    EXPECT_TRUE (browser->getVisibleList().empty());
    EXPECT_EQ (label (PresetBrowser::detailsLabelId), "No matching sounds. Clear the search or choose another category.");
}

TEST_F (BrowserPage, LoadButtonDoubleClickAndReturnLoadTheSelectedSound)
{
    enum class Way
    {
        button,
        doubleClick,
        returnKey
    };
    for (auto way : { Way::button, Way::doubleClick, Way::returnKey })
    {
        // The enumerators are 0, 1 and 2, so the rounds load sounds 100, 101 and 102, each
        // different from the program the previous round left.
        const int target = 100 + (int) way;
        // Set before every round so each load is seen on its own stopping the phrase and resetting
        // the step display to -1.
        processor.melodyPlaying = true;
        processor.displayStep = 5;
        selectSound (target);
        // AUDITION stays disabled until the selected sound is the loaded one.
        EXPECT_FALSE (enabled ("HOLD TO AUDITION")) << "not loaded yet";
        if (way == Way::button)
            clickInBrowser ("LOAD PRESET");
        else if (way == Way::doubleClick)
        {
            auto& row = rowComponent (list().getSelectedRow());
            row.mouseDoubleClick (editor_testing::mouseEvent (row, { 200.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 2));
        }
        else
            list().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_EQ (processor.currentProgram, target) << (int) way;
        EXPECT_FALSE (processor.melodyPlaying);
        EXPECT_EQ (processor.displayStep, -1);
        EXPECT_TRUE (enabled ("HOLD TO AUDITION"));
        runMessages (100); // the editor's timer sees the new program
        // The frame's preset box uses one-based ids, so sound 100 shows as id 101.
        EXPECT_EQ (box (KelvaneEditor::presetBoxId).getSelectedId(), target + 1) << "the frame follows";
        EXPECT_EQ (label (PresetBrowser::statusLabelId),
                   juce::String ("Loaded: " + kv::presets()[(size_t) target].name + ". Hold AUDITION to hear it."));
    }
    // The last round left program 102, so this moves to 103 outside the browser, and once the
    // timer runs the status switches to the Current sound wording.
    click (">"); // another program chosen elsewhere
    runMessages (100);
    EXPECT_EQ (label (PresetBrowser::statusLabelId), juce::String ("Current sound: " + kv::presets()[103].name));
}

enum class HoldEnds
{
    release,
    otherPage,
    reloading,
    editorCloses
};

TEST_F (BrowserPage, AuditionSendsOneNoteOnAndOneNoteOffOnChannel16)
{
    // Each way a held audition can end must give exactly one note-on and one note-off; a fresh
    // recorder per round keeps the counts separate, and a closed editor is reopened through SetUp.
    for (auto end : { HoldEnds::release, HoldEnds::otherPage, HoldEnds::reloading, HoldEnds::editorCloses })
    {
        SCOPED_TRACE ((int) end);
        if (editor == nullptr)
            SetUp();
        NoteRecorder notes (processor.keyboardState);
        processor.melodyPlaying = true;
        pressAudition (true);
        EXPECT_TRUE (browser->isAuditioning());
        pressAudition (true); // a second press event while held starts nothing more
        if (end == HoldEnds::release)
        {
            pressAudition (false);
            runMessages (150); // a quick click is not flashed down again
        }
        else if (end == HoldEnds::otherPage)
            click ("DESIGN");
        else if (end == HoldEnds::reloading)
            browser->loadSelected();
        else
            editor.reset();
        if (end != HoldEnds::editorCloses)
        {
            EXPECT_FALSE (browser->isAuditioning());
            pressAudition (false); // the release after the note already ended sends nothing
        }

        // Both events use channel 16 and note 48; only the note-on's velocity is checked.
        ASSERT_EQ (notes.events.size(), 2u);
        EXPECT_TRUE (notes.events[0].on);
        EXPECT_FALSE (notes.events[1].on);
        for (const auto& e : notes.events)
        {
            EXPECT_EQ (e.channel, 16);
            EXPECT_EQ (e.note, 48);
        }
        EXPECT_FLOAT_EQ (notes.events[0].velocity, 0.8f);
        EXPECT_FALSE (processor.melodyPlaying) << "the phrase stops for the audition";
        // Returns to the browser so the next round presses AUDITION on a visible page.
        if (end == HoldEnds::otherPage)
            click ("BROWSER");
    }
}

TEST_F (BrowserPage, OnlyTheLoadedSoundCanBeAuditioned)
{
    NoteRecorder notes (processor.keyboardState);
    // Sound 12 is selected but not loaded, so the hold sends nothing until LOAD PRESET makes it
    // the loaded sound.
    selectSound (12);
    pressAudition (true);
    pressAudition (false);
    EXPECT_TRUE (notes.events.empty());
    clickInBrowser ("LOAD PRESET");
    pressAudition (true);
    EXPECT_EQ (notes.events.size(), 1u);
    // A host changing the program while the button is held disables it and ends the note.
    processor.setCurrentProgram (30);
    // The editor's timer sees the host's program change, disables AUDITION and sends the note-off
    // that ends the held note.
    runMessages (100);
    EXPECT_FALSE (enabled ("HOLD TO AUDITION"));
    EXPECT_FALSE (browser->isAuditioning());
    ASSERT_EQ (notes.events.size(), 2u);
    EXPECT_FALSE (notes.events[1].on);
}

TEST_F (BrowserPage, TheCurrentSoundsRowCarriesTheCyanDot)
{
    processor.setCurrentProgram (4);
    // Makes the browser pick up the program set directly on the processor before rows are painted.
    browser->refresh();
    juce::Image row (juce::Image::ARGB, 1032, 34, true);
    const auto dotAt = [&] (int r) {
        row.clear (row.getBounds());
        juce::Graphics g (row);
        browser->paintListBoxItem (r, g, row.getWidth(), row.getHeight(), r == 4);
        // Samples the pixel 17 from the right edge at mid-height of the 34-pixel row, where the
        // dot is expected.
        return row.getPixelAt (1032 - 17, 17);
    };
    EXPECT_EQ (dotAt (4), juce::Colour (0xff6ed7ee));
    EXPECT_EQ (dotAt (5), juce::Colour (0xff15202d)) << "an odd row's plain background";
}
} // namespace

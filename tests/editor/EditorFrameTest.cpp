// The editor frame as a user meets it: where the controls sit on the canvas at every
// size, the page model, preset selection, PANIC and MELODY ON.

#include "EditorFixture.h"
#include "editor/FrameRules.h"

#include <thread>

using namespace testing_support;

namespace
{
// A frame control, found by its button text or component ID, with its rectangle in canvas units,
// which are the 1120 × 880 layout at scale 1.
struct Place
{
    const char* textOrId;
    juce::Rectangle<int> canvas;
};

// Each control keeps these bounds at every window size. Only its bounds in the parent scale, so
// the test checks both.
const Place framePlaces[] {
    { "SOUND", { 220, 72, 116, 30 } },
    { "ARP / MOTION", { 346, 72, 116, 30 } },
    { "DESIGN", { 472, 72, 116, 30 } },
    { "MOD / ENV", { 598, 72, 116, 30 } },
    { "EFFECTS", { 724, 72, 116, 30 } },
    { "MELODY LAB", { 850, 72, 116, 30 } },
    { "BROWSER", { 976, 72, 116, 30 } },
    { "SAVE PATCH", { 782, 20, 145, 30 } },
    { "LOAD PATCH", { 939, 20, 153, 30 } },
    { "<", { 220, 105, 30, 34 } },
    { ">", { 942, 105, 30, 34 } },
    { "PANIC", { 988, 105, 108, 34 } },
    { "MELODY ON", { 566, 490, 154, 25 } },
    { KelvaneEditor::sizeBoxId, { 24, 72, 160, 30 } },
    { KelvaneEditor::categoryBoxId, { 24, 105, 186, 34 } },
    { KelvaneEditor::presetBoxId, { 260, 105, 672, 34 } },
};

// Buttons are tried before combo boxes. The result is null when neither matches.
juce::Component* frameControl (KelvaneEditor& editor, const char* textOrId)
{
    if (auto* b = findChild<juce::Button> (editor, textOrId))
        return b;
    return findChild<juce::ComboBox> (editor, textOrId);
}

struct SizeCase
{
    int width, height;
    double scale;
    const char* sizeText;
    int sizeItem; // the size menu's matching item, 0 for none
};

using EditorFrame = EditorFixture;

TEST_F (EditorFrame, FrameControlsKeepTheirCanvasRectanglesAtEverySize)
{
    // Sizes 616 × 484 and the forced aspect match no menu item, so the box shows only its text. In
    // the forced case the scale follows the width, 1000 / 1120 ≈ 0.89.
    const SizeCase sizes[] {
        { 616, 484, 0.55, "SIZE / 55%", 0 },
        { 1120, 880, 1.0, "SIZE / 100%", 5 },
        { 1680, 1320, 1.5, "SIZE / 150%", 7 },
        { 1000, 880, 1000.0 / 1120.0, "SIZE / 89%", 0 }, // a host forcing another aspect
    };
    for (const auto& size : sizes)
    {
        editor->setSize (size.width, size.height);
        SCOPED_TRACE (size.sizeText);
        EXPECT_DOUBLE_EQ (editor->getScale(), size.scale);
        EXPECT_EQ (box (KelvaneEditor::sizeBoxId).getText(), size.sizeText);
        EXPECT_EQ (box (KelvaneEditor::sizeBoxId).getSelectedId(), size.sizeItem);
        for (const auto& place : framePlaces)
        {
            auto* c = frameControl (*editor, place.textOrId);
            ASSERT_NE (c, nullptr) << place.textOrId;
            // Unscaled bounds must equal the canvas rectangle exactly, while the checks on screen
            // allow one pixel for rounding.
            EXPECT_EQ (c->getBounds(), place.canvas) << place.textOrId;
            const auto onScreen = c->getBoundsInParent().toFloat();
            const auto expected = place.canvas.toFloat() * (float) size.scale;
            EXPECT_NEAR (onScreen.getX(), expected.getX(), 1.0f) << place.textOrId;
            EXPECT_NEAR (onScreen.getBottom(), expected.getBottom(), 1.0f) << place.textOrId;
            EXPECT_NEAR (onScreen.getRight(), expected.getRight(), 1.0f) << place.textOrId;
        }
        // With a forced aspect the canvas fills the width and leaves a strip below.
        auto* keyboard = findChild<juce::MidiKeyboardComponent> (*editor, "");
        ASSERT_NE (keyboard, nullptr);
        // The keyboard must end inside the window even when the forced aspect leaves a strip below
        // the canvas.
        EXPECT_LE (keyboard->getBoundsInParent().getBottom(), size.height);
    }
}

TEST_F (EditorFrame, WindowLimitsKeepTheCanvasAspect)
{
    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The minimum is the 55 % size and the maximum the 150 % size, and resizing keeps the canvas
    // aspect.
    EXPECT_EQ (limits->getMinimumWidth(), 616);
    EXPECT_EQ (limits->getMinimumHeight(), 484);
    EXPECT_EQ (limits->getMaximumWidth(), 1680);
    EXPECT_EQ (limits->getMaximumHeight(), 1320);
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 1120.0 / 880.0);
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (EditorFrame, SizeMenuSetsTheWindowSize)
{
    struct Item
    {
        int id, width, height;
    };
    // The items give 60 %, 90 %, 150 % and 100 % of the canvas. Ending on item 5 leaves the window
    // at 1120 × 880.
    for (const auto& item : { Item { 2, 672, 528 }, Item { 4, 1008, 792 }, Item { 7, 1680, 1320 }, Item { 5, 1120, 880 } })
    {
        choose (KelvaneEditor::sizeBoxId, item.id);
        EXPECT_EQ (editor->getWidth(), item.width);
        EXPECT_EQ (editor->getHeight(), item.height);
    }
    choose (KelvaneEditor::sizeBoxId, 1); // fitting never grows the window beyond 75 %
    EXPECT_LE (editor->getWidth(), 840);
    EXPECT_GE (editor->getWidth(), 616);
    // The fitted size must keep the canvas aspect exactly.
    EXPECT_DOUBLE_EQ ((double) editor->getWidth() / editor->getHeight(), 1120.0 / 880.0);
}

struct PageCase
{
    const char* button;
    EditorPage page;
};

TEST_F (EditorFrame, EachPageButtonShowsItsPageAndLightsOnlyItself)
{
    // The list ends on SOUND, so every button is clicked while some other page is showing.
    const PageCase pages[] { { "ARP / MOTION", EditorPage::movement },
                             { "DESIGN", EditorPage::design },
                             { "MOD / ENV", EditorPage::modEnv },
                             { "EFFECTS", EditorPage::effects },
                             { "MELODY LAB", EditorPage::melodyLab },
                             { "BROWSER", EditorPage::browser },
                             { "SOUND", EditorPage::sound } };
    auto* wave = findChild<WaveEditor> (*editor, "");
    ASSERT_NE (wave, nullptr);
    EXPECT_EQ (editor->getPage(), EditorPage::sound); // where construction ends
    for (const auto& p : pages)
    {
        click (p.button);
        SCOPED_TRACE (p.button);
        EXPECT_EQ (editor->getPage(), p.page);
        for (const auto& other : pages)
            EXPECT_EQ (button (other.button).getToggleState(), other.page == p.page) << other.button;
        // The wave editor shows only on parameter pages, and MELODY ON only on SOUND.
        const bool parameterPage = p.page != EditorPage::melodyLab && p.page != EditorPage::browser;
        EXPECT_EQ (wave->isVisible(), parameterPage);
        EXPECT_EQ (button ("MELODY ON").isVisible(), p.page == EditorPage::sound);
        EXPECT_TRUE (button ("PANIC").isVisible()); // the frame shows everywhere
    }
}

TEST_F (EditorFrame, PresetListFollowsTheCategoryFilter)
{
    auto& presets = box (KelvaneEditor::presetBoxId);
    EXPECT_EQ (presets.getNumItems(), 240);
    // Item text is the program number counted from 1, padded to three digits, then "  /  " and the
    // preset name.
    EXPECT_EQ (presets.getItemText (0), "001  /  " + juce::String (kv::presets()[0].name));
    EXPECT_EQ (presets.getItemText (239), "240  /  " + juce::String (kv::presets()[239].name));
    // Item index 3 has id 4, which holds the category that program 20 starts.
    EXPECT_EQ (box (KelvaneEditor::categoryBoxId).getItemText (3), juce::String (kv::presets()[20].category));

    choose (KelvaneEditor::categoryBoxId, 4); // the third category: its first sound
    EXPECT_EQ (processor.currentProgram, 20);
    // A category lists 10 sounds. Preset item ids are the program index plus one, so program 20 is
    // id 21.
    EXPECT_EQ (presets.getNumItems(), 10);
    EXPECT_EQ (presets.getItemId (0), 21);
    EXPECT_EQ (presets.getSelectedId(), 21);

    processor.setCurrentProgram (25);
    // The tick brings the selection up to program 25 before the same category is chosen again.
    editor->timerCallback();
    choose (KelvaneEditor::categoryBoxId, 4); // already this category: only refills the list
    EXPECT_EQ (processor.currentProgram, 25);
    EXPECT_EQ (presets.getSelectedId(), 26);

    choose (KelvaneEditor::categoryBoxId, 1); // "All sounds" changes no sound
    EXPECT_EQ (processor.currentProgram, 25);
    EXPECT_EQ (presets.getNumItems(), 240);

    // Item id 100 selects program 99.
    choose (KelvaneEditor::presetBoxId, 100);
    EXPECT_EQ (processor.currentProgram, 99);
}

TEST_F (EditorFrame, ArrowsStepInsideTheCategory)
{
    choose (KelvaneEditor::categoryBoxId, 4);
    processor.setCurrentProgram (29);
    click (">");
    // Within the category (programs 20 to 29), stepping past the last wraps to the first, and two
    // steps back from 20 land on 28.
    EXPECT_EQ (processor.currentProgram, 20);
    click ("<");
    click ("<");
    EXPECT_EQ (processor.currentProgram, 28);
    EXPECT_EQ (box (KelvaneEditor::presetBoxId).getSelectedId(), 29);

    choose (KelvaneEditor::categoryBoxId, 1);
    processor.setCurrentProgram (239);
    click (">");
    // With all sounds listed, the steps wrap around the full 0 to 239 range.
    EXPECT_EQ (processor.currentProgram, 0);
    click ("<");
    EXPECT_EQ (processor.currentProgram, 239);
}

TEST_F (EditorFrame, FilterFollowsAHostProgramChangeWithinOneTick)
{
    auto& categories = box (KelvaneEditor::categoryBoxId);
    choose (KelvaneEditor::categoryBoxId, 4);
    processor.setCurrentProgram (57); // the host picks a sound of the sixth category
    editor->timerCallback();
    // Program 57 lies in another category, so one tick moves the filter to id 7. Changing the
    // filter this way does not change the program.
    EXPECT_EQ (categories.getSelectedId(), 7);
    EXPECT_EQ (box (KelvaneEditor::presetBoxId).getSelectedId(), 58);
    EXPECT_EQ (processor.currentProgram, 57);

    choose (KelvaneEditor::categoryBoxId, 1);
    processor.setCurrentProgram (133);
    editor->timerCallback();
    // The all-sounds filter already contains program 133, so it stays selected.
    EXPECT_EQ (categories.getSelectedId(), 1);
    EXPECT_EQ (box (KelvaneEditor::presetBoxId).getSelectedId(), 134);
}

// A host choosing a program on its own thread sets the values without telling the controls.
TEST_F (EditorFrame, ControlsFollowAProgramTheHostChoseOnItsOwnThread)
{
    // The thread is joined before the tick, so its parameter writes have finished when the
    // controls are compared.
    std::thread ([this] { processor.setCurrentProgram (57); }).join();
    editor->timerCallback();
    for (const auto& spec : kv::specs)
    {
        const float value = processor.parameters.getRawParameterValue (spec.id)->load();
        // Each parameter must have a slider or a combo box with its ID. Combo ids count from 1, so
        // a value of 0 expects id 1.
        if (auto* knob = findChild<juce::Slider> (*editor, spec.id))
            EXPECT_FLOAT_EQ ((float) knob->getValue(), value) << spec.id;
        else if (auto* combo = findChild<juce::ComboBox> (*editor, spec.id))
            EXPECT_EQ (combo->getSelectedId(), juce::roundToInt (value) + 1) << spec.id;
        else
            ADD_FAILURE() << "no control for " << spec.id;
    }
}

TEST_F (EditorFrame, PanicSilencesStopsTheMelodyAndAsksForAReset)
{
    processor.melodyPlaying = true;
    editor->timerCallback();
    // Only the tick lights MELODY ON from the processor's flag.
    EXPECT_TRUE (button ("MELODY ON").getToggleState());
    processor.keyboardState.noteOn (1, 60, 1.0f);
    processor.keyboardState.noteOn (5, 64, 1.0f);
    // Cleared first, so the later check shows that PANIC itself asked for the reset.
    processor.resetRequested = false;

    click ("PANIC");
    EXPECT_FALSE (processor.melodyPlaying);
    EXPECT_TRUE (processor.resetRequested);
    // The mask 0xffff covers all 16 channels, so the notes on channels 1 and 5 must both be off.
    EXPECT_FALSE (processor.keyboardState.isNoteOnForChannels (0xffff, 60));
    EXPECT_FALSE (processor.keyboardState.isNoteOnForChannels (0xffff, 64));
    editor->timerCallback();
    // The button goes dark only on the next tick, once the flag has been read.
    EXPECT_FALSE (button ("MELODY ON").getToggleState());
}

TEST_F (EditorFrame, MelodyOnStartsAndStopsThePhrase)
{
    EXPECT_EQ (button ("MELODY ON").getTooltip(),
               "ON plays the Melody Lab grid through the shared arp. OFF plays normal MIDI keys. Edit notes in MELODY LAB.");
    click ("MELODY ON");
    EXPECT_TRUE (processor.melodyPlaying);
    processor.displayStep = 7; // as the audio thread would while a step sounds
    click ("MELODY ON");
    EXPECT_FALSE (processor.melodyPlaying);
    // Stopping the phrase also clears the step on display to -1.
    EXPECT_EQ (processor.displayStep, -1);
}

TEST_F (EditorFrame, OnScreenKeyboardCoversItsRange)
{
    auto* keyboard = findChild<juce::MidiKeyboardComponent> (*editor, "");
    ASSERT_NE (keyboard, nullptr);
    // The keys run from note 24 to note 96, with a key width of 23 canvas units.
    EXPECT_EQ (keyboard->getRangeStart(), 24);
    EXPECT_EQ (keyboard->getRangeEnd(), 96);
    EXPECT_FLOAT_EQ (keyboard->getKeyWidth(), 23.0f);
}
} // namespace

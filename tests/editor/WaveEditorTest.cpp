// The wave editor as a user plays it: presses and drags scan the oscillator parameter the
// wave bank uses, each press one host gesture; a right-click opens the family menu and
// never scans; the menu's choices switch bank and family.

#include "editor/WaveEditor.h"
#include "EditorTestSupport.h"

using namespace editor_testing;

namespace
{
// Owns the wave editor and its handlers the way the editor does.
struct EditorStandIn : juce::Component
{
    explicit EditorStandIn (KelvaneProcessor& processor) : scan (processor.parameters)
    {
        setBounds (0, 0, 1120, 880);
        waveEditor.setBounds (WaveEditor::canvasBounds());
        addAndMakeVisible (waveEditor);
        scan.connect (waveEditor, *this);
    }

    WaveEditor waveEditor;
    WaveScan scan;
};

bool pumpUntil (const std::function<bool()>& done, int milliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return done();
}

// The one pop-up menu window on the desktop, if open.
juce::Component* openMenuWindow (const juce::Component& besides)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != &besides && window->isShowing())
            return window;
    return nullptr;
}

struct WaveEditorFixture : ::testing::Test
{
    WaveEditorFixture()
    {
        setParameter (processor, "morph", 0.4f);
        setParameter (processor, "wavePosition", 0.6f);
    }

    WaveEditor& wave() { return editor->waveEditor; }
    void press (float x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        wave().mouseDown (mouseEvent (wave(), { x, 20.0f }, mods));
    }
    void drag (float x) { wave().mouseDrag (mouseEvent (wave(), { x, 20.0f })); }
    void release (float x) { wave().mouseUp (mouseEvent (wave(), { x, 20.0f })); }

    KelvaneProcessor processor;
    GestureRecorder gestures { processor };
    std::unique_ptr<EditorStandIn> editor = std::make_unique<EditorStandIn> (processor);
};
} // namespace

TEST_F (WaveEditorFixture, PressAndDragScanTheParameterOfTheWaveBank)
{
    const struct
    {
        float bank;
        float pressX;
        std::vector<float> dragXs;
        const char* scanned;
        const char* untouched;
        float expected;
    } cases[] {
        { 0.0f, 0.0f, {}, "morph", "wavePosition", 0.0f },
        { 0.0f, 320.0f, {}, "morph", "wavePosition", 1.0f },
        { 0.0f, 160.0f, { 200.0f, 80.0f }, "morph", "wavePosition", 0.25f },
        { 1.0f, 240.0f, {}, "wavePosition", "morph", 0.75f },
        { 1.0f, 100.0f, { -40.0f }, "wavePosition", "morph", 0.0f }, // beyond the left edge
        { 1.0f, 100.0f, { 500.0f }, "wavePosition", "morph", 1.0f }, // beyond the right edge
    };
    for (const auto& c : cases)
    {
        setParameter (processor, "waveBank", c.bank);
        setParameter (processor, c.untouched, 0.6f);
        gestures.events.clear();

        press (c.pressX);
        EXPECT_TRUE (wave().isDragging());
        for (const float x : c.dragXs)
            drag (x);
        release (c.dragXs.empty() ? c.pressX : c.dragXs.back());

        EXPECT_NEAR (rawValue (processor, c.scanned), c.expected, 1e-6f) << c.scanned << " from " << c.pressX;
        EXPECT_NEAR (rawValue (processor, c.untouched), 0.6f, 1e-6f) << c.untouched;
        EXPECT_FALSE (wave().isDragging());
        EXPECT_EQ (gestures.events, (std::vector<std::string> { std::string ("+") + c.scanned, std::string ("-") + c.scanned }));
        EXPECT_EQ (editor->scan.scanParameter(), nullptr);
    }
}

// The bank is read when a press begins: a bank change in the middle of a drag (host
// automation) does not move the gesture to the other parameter; the next press follows it.
TEST_F (WaveEditorFixture, APressKeepsItsParameterUntilReleased)
{
    setParameter (processor, "waveBank", 0.0f);
    press (32.0f);
    setParameter (processor, "waveBank", 1.0f);
    drag (96.0f);
    release (96.0f);
    EXPECT_NEAR (rawValue (processor, "morph"), 0.3f, 1e-6f);
    EXPECT_NEAR (rawValue (processor, "wavePosition"), 0.6f, 1e-6f);

    press (64.0f);
    release (64.0f);
    EXPECT_NEAR (rawValue (processor, "wavePosition"), 0.2f, 1e-6f);
    EXPECT_EQ (gestures.events, (std::vector<std::string> { "+morph", "-morph", "+wavePosition", "-wavePosition" }));
}

TEST_F (WaveEditorFixture, RightClickOpensTheMenuAndNeverScans)
{
    press (200.0f, juce::ModifierKeys::rightButtonModifier);
    drag (300.0f);
    release (300.0f);
    EXPECT_FALSE (wave().isDragging());
    EXPECT_TRUE (gestures.events.empty());
    EXPECT_NEAR (rawValue (processor, "morph"), 0.4f, 1e-6f);

    ASSERT_TRUE (pumpUntil ([this] { return openMenuWindow (*editor) != nullptr; }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpUntil ([this] { return openMenuWindow (*editor) == nullptr; });
    EXPECT_TRUE (gestures.events.empty());
    EXPECT_EQ (rawValue (processor, "waveBank"), 0.0f);
    EXPECT_EQ (rawValue (processor, "waveSet"), 0.0f);
}

// Picking "Hollow / organ" with the keyboard in the real pop-up menu.
TEST_F (WaveEditorFixture, ChoosingAFamilyInTheMenuSelectsTheSpectralBank)
{
    press (10.0f, juce::ModifierKeys::rightButtonModifier);
    release (10.0f);
    juce::Component* menu = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (menu = openMenuWindow (*editor)) != nullptr; }));
    for (int i = 0; i < 5; ++i) // Classic morph, then the four families
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (pumpUntil ([this] { return rawValue (processor, "waveSet") == 3.0f; }));
    EXPECT_EQ (rawValue (processor, "waveBank"), 1.0f);
    EXPECT_EQ (gestures.events, (std::vector<std::string> { "+waveBank", "-waveBank", "+waveSet", "-waveSet" }));
}

// A menu answered after the editor closed is dropped.
TEST_F (WaveEditorFixture, AMenuChoiceAfterTheEditorClosedChangesNothing)
{
    press (10.0f, juce::ModifierKeys::rightButtonModifier);
    release (10.0f);
    juce::Component* menu = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (menu = openMenuWindow (*editor)) != nullptr; }));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    editor.reset();
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_EQ (rawValue (processor, "waveBank"), 0.0f);
    EXPECT_TRUE (gestures.events.empty());
}

TEST_F (WaveEditorFixture, FamilyChoicesSetBankAndFamilyAsSeparateGestures)
{
    const struct
    {
        int result;
        float bank;
        float family;
        std::vector<std::string> events;
        const char* nextScan;
    } cases[] {
        { 5, 1.0f, 3.0f, { "+waveBank", "-waveBank", "+waveSet", "-waveSet" }, "wavePosition" },
        { 0, 1.0f, 3.0f, {}, "wavePosition" }, // dismissed
        { 1, 0.0f, 3.0f, { "+waveBank", "-waveBank" }, "morph" },
        { 3, 1.0f, 1.0f, { "+waveBank", "-waveBank", "+waveSet", "-waveSet" }, "wavePosition" },
    };
    for (const auto& c : cases)
    {
        gestures.events.clear();
        editor->scan.applyFamily (c.result);
        EXPECT_EQ (rawValue (processor, "waveBank"), c.bank) << c.result;
        EXPECT_EQ (rawValue (processor, "waveSet"), c.family) << c.result;
        EXPECT_EQ (gestures.events, c.events) << c.result;
        EXPECT_STREQ (editor->scan.chosenParameter().paramID.toRawUTF8(), c.nextScan) << c.result;
    }
}

// Closing the editor in the middle of a press still ends the host gesture.
TEST_F (WaveEditorFixture, ClosingDuringAPressEndsTheGesture)
{
    press (100.0f);
    editor.reset();
    EXPECT_EQ (gestures.events, (std::vector<std::string> { "+morph", "-morph" }));
}

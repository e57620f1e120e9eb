#pragma once
// The editor open on the MELODY LAB page, and ways to reach the panel's controls as a user
// sees them: by component ID, pressed, chosen, typed or moved with notification.

#include "EditorFixture.h"
#include "EditorTestSupport.h"

namespace testing_support
{
struct MelodyPanelFixture : EditorFixture
{
    MelodyPanel* panelPtr = nullptr;

    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->showMelodyPage();
        panelPtr = findChild<MelodyPanel> (*editor, KelvaneEditor::melodyPanelId);
        ASSERT_NE (panelPtr, nullptr);
        ASSERT_TRUE (panelPtr->isVisible());
    }

    MelodyPanel& panel() { return *panelPtr; }

    template <typename Type> Type& control (const char* id)
    {
        auto* c = findChild<Type> (panel(), id);
        EXPECT_NE (c, nullptr) << id;
        return *c;
    }
    juce::String status() { return control<juce::Label> (MelodyPanel::statusId).getText(); }
    juce::String labelLeftOf (const char* id)
    {
        const auto& target = control<juce::Component> (id);
        for (auto* c : panel().getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (c);
                label != nullptr && label->getX() == target.getX() && label->getBottom() < target.getY())
                return label->getText();
        return {};
    }

    // Puts a phrase into the processor and shows it, as a restored state would.
    void showPhrase (const kv::Melody& m)
    {
        ASSERT_TRUE (processor.setMelody (m));
        panel().refresh();
    }
    void choose (const char* id, int itemId) { control<juce::ComboBox> (id).setSelectedId (itemId, juce::sendNotificationSync); }
    void slide (const char* id, double value) { control<juce::Slider> (id).setValue (value, juce::sendNotificationSync); }
    void press (const char* text)
    {
        auto* b = findChild<juce::Button> (panel(), text);
        ASSERT_NE (b, nullptr) << text;
        b->triggerClick();
        runMessages();
    }
    void typeSeed (const juce::String& text) { control<juce::TextEditor> (MelodyPanel::seedId).setText (text, true); }
    void clickGrid (int x, int y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        panel().mouseDown (editor_testing::mouseEvent (panel(), { (float) x, (float) y }, mods));
    }
};
} // namespace testing_support

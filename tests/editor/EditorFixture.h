#pragma once
// A processor with its editor open, as a host shows it, and ways to reach the frame's
// controls the way a user sees them: by their text or component ID.

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support
{
// Lets queued messages (asynchronous clicks and notifications) run.
inline void runMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

template <typename Type> Type* findChild (juce::Component& parent, const juce::String& textOrId)
{
    for (auto* c : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (c))
        {
            if (c->getComponentID() == textOrId)
                return typed;
            if (auto* button = dynamic_cast<juce::Button*> (c); button != nullptr && button->getButtonText() == textOrId)
                return typed;
        }
    return nullptr;
}

struct EditorFixture : ::testing::Test
{
    KelvaneProcessor processor;
    std::unique_ptr<KelvaneEditor> editor;

    void SetUp() override
    {
        editor = std::make_unique<KelvaneEditor> (processor);
        editor->setSize (1120, 880);
        runMessages(); // the category box's first notification arrives asynchronously
    }
    void TearDown() override { editor.reset(); }

    juce::Button& button (const juce::String& text)
    {
        auto* b = findChild<juce::Button> (*editor, text);
        EXPECT_NE (b, nullptr) << text;
        return *b;
    }
    juce::ComboBox& box (const char* id)
    {
        auto* b = findChild<juce::ComboBox> (*editor, id);
        EXPECT_NE (b, nullptr) << id;
        return *b;
    }
    // A real click: the button's own handling, toggle included, through the message loop.
    void click (const juce::String& text)
    {
        button (text).triggerClick();
        runMessages();
    }
    void choose (const char* boxId, int itemId) { box (boxId).setSelectedId (itemId, juce::sendNotificationSync); }
};
} // namespace testing_support

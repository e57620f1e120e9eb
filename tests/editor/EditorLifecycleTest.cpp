// Opening and closing the editor while the audio thread renders, and messages that
// arrive after the editor has gone. Leaks show through JUCE's leak detector and the
// sanitizer build; a wrong order of destruction crashes.

#include "EditorFixture.h"

#include <atomic>
#include <thread>

using namespace testing_support;

namespace
{
TEST (EditorLifecycle, OpeningAndClosingWhileAudioRendersIsSafe)
{
    KelvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (running)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + blocks % 24, 0.8f), 10);
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (blocks + 12) % 24), 200);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (int i = 0; i < 100; ++i)
    {
        auto editor = processor.createEditorIfNeeded();
        ASSERT_NE (dynamic_cast<KelvaneEditor*> (editor), nullptr);
        editor->setSize (616 + 10 * (i % 30), 484 + 8 * (i % 30));
        static_cast<KelvaneEditor*> (editor)->timerCallback();
        processor.keyboardState.noteOn (1, 60 + i % 12, 1.0f); // the on-screen keys
        runMessages (1);
        processor.keyboardState.noteOff (1, 60 + i % 12, 0.0f);
        delete editor;
    }
    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (EditorLifecycle, MessagesQueuedForAClosedEditorDoNothing)
{
    KelvaneProcessor processor;
    processor.setCurrentProgram (77);
    {
        KelvaneEditor editor (processor); // queues the category box's first notification
        processor.setCurrentProgram (131);
    }
    runMessages (50);
    EXPECT_EQ (processor.currentProgram, 131);
}
} // namespace

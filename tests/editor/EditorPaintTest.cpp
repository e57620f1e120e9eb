// The editor keeps its unchanging pixels in a cached layer and redraws only what changed.
// Whatever changes, the window must look exactly as a complete redraw would draw it.

#include "EditorFixture.h"
#include "EditorTestSupport.h"
#include "editor/FrameRules.h"

#include <functional>

using namespace testing_support;

namespace
{
juce::Image paintOf (KelvaneEditor& editor)
{
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}

// The bounding box of the pixels that differ; empty when the images are the same.
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

// A few blocks of a held chord, so the output meter has a level to show.
void playSomething (KelvaneProcessor& processor)
{
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, 1.0f), 0);
    for (int block = 0; block < 8; ++block)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }
}

struct Change
{
    const char* what;
    std::function<void (KelvaneProcessor&, KelvaneEditor&)> apply;
};

TEST (EditorPaint, EveryChangeLooksAsACompleteRedrawWouldDrawIt)
{
    const Change changes[] {
        { "a previewed parameter", [] (KelvaneProcessor& p, KelvaneEditor&) { setParameter (p, "morph", 0.8f); } },
        { "the wave bank (card title and combo box)", [] (KelvaneProcessor& p, KelvaneEditor&) { setParameter (p, "waveBank", 1.0f); } },
        { "labels enabled by the envelope mode",
          [] (KelvaneProcessor& p, KelvaneEditor& e) {
              setParameter (p, "filterEnvMode", 1.0f);
              e.timerCallback();
          } },
        { "the status line", [] (KelvaneProcessor&, KelvaneEditor& e) { e.patchChosen (false, juce::File ("/no/such/patch.kvpatch")); } },
        { "the output meter",
          [] (KelvaneProcessor& p, KelvaneEditor& e) {
              playSomething (p);
              e.timerCallback();
          } },
        { "a key held on the keyboard", [] (KelvaneProcessor& p, KelvaneEditor&) { p.keyboardState.noteOn (1, 60, 1.0f); } },
        { "MELODY ON lit by the phrase",
          [] (KelvaneProcessor& p, KelvaneEditor& e) {
              p.melodyPlaying = true;
              e.timerCallback();
          } },
        { "another page", [] (KelvaneProcessor&, KelvaneEditor& e) { e.showPage (EditorPage::modEnv); } },
        { "another preset", [] (KelvaneProcessor&, KelvaneEditor& e) { e.stepPreset (1); } },
    };
    for (const double scale : { 1.0, 1.5 })
        for (const auto& change : changes)
        {
            KelvaneProcessor p;
            KelvaneEditor e (p);
            const auto size = frame::sizeFor (scale);
            e.setSize (size.x, size.y);
            runMessages();
            const auto before = paintOf (e);
            change.apply (p, e);
            runMessages (120); // attachments update asynchronously, the keyboard on its timer
            const auto after = paintOf (e);
            e.resized(); // a layout marks the whole layer stale
            const auto complete = paintOf (e);

            EXPECT_FALSE (differingArea (before, after).isEmpty()) << change.what << " at " << scale;
            EXPECT_EQ (differingArea (after, complete), juce::Rectangle<int>()) << change.what << " at " << scale;
        }
}

// Under a display scale the layer is not used: the cached children must still appear.
TEST_F (EditorFixture, AScaledContextStillDrawsTheCachedChildren)
{
    juce::Image image (juce::Image::RGB, 2 * editor->getWidth(), 2 * editor->getHeight(), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        editor->paintEntireComponent (g, true);
    }
    const auto direct = paintOf (*editor);
    const struct
    {
        const char* what;
        juce::Point<int> at; // editor pixels
    } places[] { { "a white key", { 30, 800 } }, { "the PANIC button", { 992, 110 } }, { "a group title's panel", { 30, 400 } } };
    for (const auto& place : places)
        EXPECT_EQ (image.getPixelAt (2 * place.at.x, 2 * place.at.y), direct.getPixelAt (place.at.x, place.at.y)) << place.what;
}
} // namespace

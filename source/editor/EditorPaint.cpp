// The editor's painting: header, master box and meter, then the preview cards, the
// parameter groups and macro cards, and last the footer. Everything in canvas units.

#include "editor/FrameRules.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"

namespace
{
using juce::Colour;

// Only the height of the context's current font changes, so the texts drawn after the
// bold group titles stay bold.
void text (juce::Graphics& g, const juce::String& s, Colour colour, float height, juce::Rectangle<int> area, juce::Justification where)
{
    g.setColour (colour);
    g.setFont (g.getCurrentFont().withHeight (height));
    g.drawText (s, area, where, true);
}
} // namespace

void KelvaneEditor::paint (juce::Graphics& g)
{
    g.fillAll (Colour (palette::bg));
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    paintHeader (g);
    if (onParameterPage())
        previewCards.paint (g, page);
    controls->paint (g, page);
    paintFooter (g);
}

void KelvaneEditor::paintHeader (juce::Graphics& g) const
{
    const Colour bg (palette::bg), panel (palette::panel), accent (palette::accent), muted (palette::muted), ink (palette::ink);
    const auto left = juce::Justification::centredLeft;

    g.setGradientFill (juce::ColourGradient (Colour (0xff1c2935), 0.0f, 0.0f, bg, (float) frame::canvasWidth, 88.0f, false));
    g.fillRect (0, 0, frame::canvasWidth, 88);
    g.setColour (accent);
    g.fillRoundedRectangle (24.0f, 22.0f, 3.0f, 35.0f, 1.0f);
    text (g, "RADIVODU VEREVO", ink, 26.0f, { 40, 17, 470, 34 }, left);
    text (g, "PSYTRANCE SYNTHESIS  /  WAVETABLE  /  MIDI", muted, 10.0f, { 42, 51, 470, 18 }, left);

    const juce::Rectangle<float> masterBox (570.0f, 9.0f, 198.0f, 60.0f);
    g.setColour (panel);
    g.fillRoundedRectangle (masterBox, 7.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (masterBox, 7.0f, 1.3f);

    text (g, "LEVEL", muted, 11.0f, { 782, 50, 74, 20 }, juce::Justification::centredRight);
    constexpr float meterX = 867.0f, meterY = 58.0f, meterWidth = 225.0f, meterHeight = 5.0f;
    g.setColour (panel.brighter (0.3f));
    g.fillRoundedRectangle (meterX, meterY, meterWidth, meterHeight, 2.0f);
    g.setColour (accent);
    g.fillRoundedRectangle (meterX, meterY, juce::jlimit (0.0f, 1.0f, levelMeter) * meterWidth, meterHeight, 2.0f);
}

void KelvaneEditor::paintFooter (juce::Graphics& g) const
{
    const Colour muted (palette::muted);
    text (g, juce::String ("v") + JucePlugin_VersionString + "   /   240 PRESETS   /   CLASSIC + SPECTRAL   /   MIDI", muted, 10.0f,
          { 24, 851, 660, 20 }, juce::Justification::centredLeft);

    if (logoVisible.isNull())
        return;
    // Filling through the image's alpha walks the whole clip region: keep it to the slot.
    const juce::Rectangle<int> slot (744, 846, 150, 30);
    juce::Graphics::ScopedSaveState keep (g);
    g.reduceClipRegion (slot);
    g.setColour (muted.brighter (0.2f));
    g.drawImage (logoVisible, slot.toFloat(), juce::RectanglePlacement::centred, true);
}

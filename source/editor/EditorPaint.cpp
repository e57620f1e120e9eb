// The editor's painting: header, master box and meter, then the preview cards, the
// parameter groups and macro cards, and last the footer. Everything in canvas units.
// All of it goes through the static layer, which repaints only what changed: the meter
// when its level moves, the cards when their inputs do, a baked child when it repaints.

#include "editor/FrameRules.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"

namespace
{
using juce::Colour;

const juce::Rectangle<int> headerArea { 0, 0, frame::canvasWidth, 88 };
const juce::Rectangle<float> meterArea { 867.0f, 58.0f, 225.0f, 5.0f };
const juce::Rectangle<int> footerArea { 0, 846, frame::canvasWidth, 34 };
constexpr float opaqueEdge = 7.0f; // beyond the 6-unit corner radius and the anti-aliased rim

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
    noteChangedPixels();
    staticLayer.draw (g, [this] (juce::Graphics& layer) { paintFrameAndPage (layer); });
}

void KelvaneEditor::noteChangedPixels()
{
    const auto s = (float) scale;
    const auto inPixels = [s] (juce::Rectangle<float> canvas) { return (canvas * s).getSmallestIntegerContainer().expanded (2); };
    if (levelMeter != paintedLevel)
    {
        staticLayer.invalidate (inPixels (meterArea));
        paintedLevel = levelMeter;
    }
    if (const auto now = previewCards.inputs(); now != paintedPreview)
    {
        staticLayer.invalidate (inPixels (PreviewCards::area()));
        paintedPreview = now;
    }
}

// Each part is skipped where the clip misses it (with a margin for its strokes' edges).
void KelvaneEditor::paintFrameAndPage (juce::Graphics& g) const
{
    fillBackground (g);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    if (g.clipRegionIntersects (headerArea))
        paintHeader (g);
    if (onParameterPage() && g.clipRegionIntersects (PreviewCards::area().getSmallestIntegerContainer().expanded (2)))
        previewCards.paint (g, page);
    controls->paint (g, page);
    if (g.clipRegionIntersects (footerArea))
        paintFooter (g);
}

// The header, cards and panels are opaque and cover most of the canvas: the background goes
// only where they leave it showing. Each area is held back well inside its rounded, blended
// edges, so every pixel it skips is one the area's own fill sets outright.
void KelvaneEditor::fillBackground (juce::Graphics& g) const
{
    juce::RectangleList<float> opaque (headerArea.toFloat());
    PreviewCards::addOpaqueAreas (opaque, page);
    ParameterControls::addOpaqueAreas (opaque, page);

    juce::Graphics::ScopedSaveState keep (g);
    const auto s = (float) scale;
    for (const auto& area : opaque)
    {
        const auto inner = area.reduced (opaqueEdge) * s;
        const juce::Rectangle<int> skipped (
            juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (inner.getX()), (int) std::ceil (inner.getY()),
                                                      (int) std::floor (inner.getRight()), (int) std::floor (inner.getBottom())));
        if (! skipped.isEmpty())
            g.excludeClipRegion (skipped);
    }
    g.fillAll (Colour (palette::bg));
}

void KelvaneEditor::paintHeader (juce::Graphics& g) const
{
    const Colour bg (palette::bg), panel (palette::panel), accent (palette::accent), muted (palette::muted), ink (palette::ink);
    const auto left = juce::Justification::centredLeft;

    g.setGradientFill (juce::ColourGradient (Colour (0xff1c2935), 0.0f, 0.0f, bg, (float) frame::canvasWidth, 88.0f, false));
    g.fillRect (headerArea);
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
    g.setColour (panel.brighter (0.3f));
    g.fillRoundedRectangle (meterArea, 2.0f);
    g.setColour (accent);
    g.fillRoundedRectangle (meterArea.withWidth (juce::jlimit (0.0f, 1.0f, levelMeter) * meterArea.getWidth()), 2.0f);
}

void KelvaneEditor::paintFooter (juce::Graphics& g) const
{
    const Colour muted (palette::muted);
    // Bold like the group titles on the parameter pages, plain like the header elsewhere;
    // set here so that a footer redrawn on its own looks the same.
    g.setFont (juce::Font (10.0f, onParameterPage() ? juce::Font::bold : juce::Font::plain));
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

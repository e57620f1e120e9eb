// The preset browser's painting: its panel with the title, help texts and column heads,
// and the rows of the list. Everything in the browser's own units.

#include "editor/Palette.h"
#include "editor/PresetBrowser.h"
#include "sounds/FactoryBank.h"

namespace
{
using juce::Colour;
using juce::Justification;

// Draws with ellipses allowed, so a string wider than its area is cut short with an ellipsis
// instead of spilling past it.
void text (juce::Graphics& g, const juce::String& s, Colour colour, juce::Font font, juce::Rectangle<int> area, Justification where)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (s, area, where, true);
}
} // namespace

// Every position is a fixed coordinate in the browser's units; only the right-hand help text and
// the footer follow the width, the help text ending 20 units from the right edge (at width 900 it
// spans 510 to 880).
void PresetBrowser::paint (juce::Graphics& g)
{
    const Colour ink (palette::ink), muted (palette::muted);
    const auto left = Justification::centredLeft;
    const juce::Font small (11.0f);
    const int w = getWidth();

    g.setColour (Colour (palette::panel));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    text (g, "PRESET BROWSER", ink, juce::Font (19.0f, juce::Font::bold), { 20, 10, 500, 28 }, left);
    text (g, "Search / select / load. Double-click or press Enter to load.", muted, small, { 510, 12, w - 530, 24 },
          Justification::centredRight);
    text (g, "FAV     #       PRESET NAME", muted, small, { 20, 92, 355, 22 }, left);
    text (g, "CATEGORY", muted, small, { 380, 92, 180, 22 }, left);
    text (g, "CHARACTER", muted, small, { 580, 92, 240, 22 }, left);
    text (g, "+ marks a favourite for this open editor. Audition plays the loaded sound while held.", muted, small, { 20, 509, w - 40, 18 },
          left);
}

// Rows outside visibleList are left undrawn. A row maps to a bank index, so the favourite mark,
// the number and the current-program dot follow the sound, not the row's position.
void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) visibleList.size())
        return;
    const int d = visibleList[(size_t) row];
    const auto& sound = kv::presets()[(size_t) d];
    const Colour ink (palette::ink), muted (palette::muted), green (palette::green);
    const auto left = Justification::centredLeft;
    const juce::Font small (12.0f);

    // Odd rows take the lighter of the two stripe colours; a selected row is tinted with
    // translucent green instead.
    g.fillAll (selected ? green.withAlpha (0.13f) : Colour (row % 2 == 1 ? 0xff15202d : 0xff101925));
    const bool favourite = favourites[(size_t) d];
    // A favourite shows a green star, any other sound a muted plus.
    text (g, favourite ? "*" : "+", favourite ? green : muted, juce::Font (16.0f), { 8, 0, 22, height }, Justification::centred);
    text (g, browse::presetNumber (d), muted, small, { 38, 0, 40, height }, left);
    text (g, sound.name, ink, juce::Font (14.0f, selected ? juce::Font::bold : juce::Font::plain), { 90, 0, 260, height }, left);
    text (g, sound.category, muted, small, { 360, 0, 190, height }, left);
    text (g, browse::character (sound.params), muted, small, { 560, 0, width - 590, height }, left);
    // The 6-unit cyan dot, centred vertically and starting 20 units from the right edge, marks the
    // processor's current program; the character column stops 30 units short of that edge to leave
    // it room.
    if (d == processor.currentProgram)
    {
        g.setColour (Colour (palette::cyan));
        g.fillEllipse ((float) width - 20.0f, (float) height * 0.5f - 3.0f, 6.0f, 6.0f);
    }
}

// The Melody Lab panel's piano roll: painting the panel and the grid, and the grid's
// mouse rules (a click sets the pitch; right click, Alt, Ctrl and Shift toggle a flag).

#include "editor/MelodyPanel.h"
#include "editor/Palette.h"

namespace
{
// The grid spans y 211 .. 421 (210 high); clicks count up to y 420.
constexpr int gridLeft = 54, gridRightMargin = 20, gridTop = 211, gridHeight = 210, gridBottom = gridTop + gridHeight;

// Help lines drawn under the grid by paint.
const char* const mouseHelp = "Click grid: pitch  |  Right click: rest  |  Shift: slide  |  Ctrl: accent  |  Alt: lock";
const char* const playHelp = "MELODY ON loops this grid. ARP changes its step division, direction, octave and gate. Factory sequence is "
                             "bypassed while Melody is ON.";
} // namespace

// The roll starts at gridLeft and ends 20 short of the panel's right edge, so its width follows
// the panel while its top and height are fixed.
juce::Rectangle<int> MelodyPanel::rollBounds() const
{
    return { gridLeft, gridTop, getWidth() - gridLeft - gridRightMargin, gridHeight };
}

void MelodyPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto roll = rollBounds();
    const int x = e.x, y = e.y;
    // Presses outside the roll are ignored; the bottom test stops at y 420, the last row of pixels
    // inside the grid.
    if (x < roll.getX() || x >= roll.getRight() || y < gridTop || y > gridBottom - 1)
        return;
    // The column comes from x scaled to the step count, e.g. width 800, 16 steps, x 254 gives (200
    // × 16) / 800 = 4, which is step 5. The clamp keeps the index inside the phrase.
    selectedStep = juce::jlimit (0, melody.length - 1, (x - gridLeft) * melody.length / roll.getWidth());
    auto& step = melody.steps[(size_t) selectedStep];
    // One flag per press, in this order: Ctrl wins over Shift, right click over Alt.
    if (e.mods.isRightButtonDown())
        step.rest = ! step.rest;
    else if (e.mods.isAltDown())
        step.locked = ! step.locked;
    else if (e.mods.isCtrlDown())
        step.accent = ! step.accent;
    else if (e.mods.isShiftDown())
        step.slide = ! step.slide;
    else
    {
        const int h = rows();
        // Rows count up from the bottom, e.g. with 14 rows y 420 gives row 0 and y 211 gives 209 ×
        // 14 / 210 = 13, the top row. Setting a pitch also clears a rest.
        step.degree = juce::jlimit (0, h - 1, (gridBottom - 1 - y) * h / gridHeight);
        step.rest = false;
    }
    // commit hands the edit to the processor and repaints.
    commit();
}

void MelodyPanel::paint (juce::Graphics& g)
{
    const juce::Colour muted (mutedText);
    const auto w = (float) getWidth();
    g.setColour (juce::Colour (0xff182230));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    g.setColour (juce::Colour (0xff34495e));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 8.0f, 1.0f);

    g.setColour (juce::Colour (palette::ink));
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText ("MELODY LAB", 20, 8, 400, 27, juce::Justification::centredLeft);

    // The grid goes first so the note blocks and column tints of paintSteps lie over its stripes.
    paintGrid (g);
    paintSteps (g);

    g.setColour (muted);
    g.setFont (juce::Font (11.0f));
    g.drawText (mouseHelp, juce::Rectangle<float> (20.0f, 486.0f, w - 40.0f, 20.0f), juce::Justification::centredLeft);
    g.drawText (playHelp, juce::Rectangle<float> (20.0f, 510.0f, w - 40.0f, 18.0f), juce::Justification::centredLeft);
}

void MelodyPanel::paintGrid (juce::Graphics& g) const
{
    const auto roll = rollBounds().toFloat();
    const int h = rows();
    // A fractional row height spreads the rows evenly over the 210 units, e.g. 14 rows gives 15
    // each.
    const float rowHeight = (float) gridHeight / (float) h;
    // Row 0 is the lowest row, matching the degree numbering that mouseDown uses.
    auto rowTop = [&] (int r) { return (float) gridBottom - (float) (r + 1) * rowHeight; };

    g.setColour (juce::Colour (0xff0b0f16));
    g.fillRoundedRectangle (roll, 4.0f);
    g.setColour (juce::Colour (0xff14202e));
    // Every other row, counted from the bottom, gets the lighter stripe.
    for (int r = 0; r < h; r += 2)
        g.fillRect (roll.getX(), rowTop (r), roll.getWidth(), rowHeight);

    g.setColour (juce::Colour (mutedText));
    g.setFont (juce::Font (9.0f));
    // Each row's note name goes in the 16 to 50 strip left of the roll.
    for (int r = 0; r < h; ++r)
        g.drawText (juce::MidiMessage::getMidiNoteName (melody.note (r), true, true, 4),
                    juce::Rectangle<float> (16.0f, rowTop (r), 34.0f, rowHeight), juce::Justification::centredLeft);
    g.setFont (juce::Font (10.0f));
    // Label for the seed editor that resized places at 352, 163.
    g.drawText ("SEED", 353, 146, 100, 14, juce::Justification::centredLeft);

    g.setColour (juce::Colour (0xff263447));
    // h + 1 lines, so both the top and the bottom edge of the grid get one.
    for (int r = 0; r <= h; ++r)
        g.drawHorizontalLine (juce::roundToInt ((float) gridTop + (float) r * rowHeight), roll.getX(), roll.getRight());
}

void MelodyPanel::paintSteps (juce::Graphics& g) const
{
    const auto roll = rollBounds().toFloat();
    const float rowHeight = (float) gridHeight / (float) rows();
    const float cw = roll.getWidth() / (float) melody.length;
    const juce::Colour muted (mutedText), green (palette::green), cyan (palette::cyan);
    g.setFont (juce::Font (10.0f));
    for (int j = 0; j < melody.length; ++j)
    {
        const float x = (float) gridLeft + (float) j * cw;
        const auto& step = melody.steps[(size_t) j];
        const juce::Rectangle<float> column (x, (float) gridTop, cw, (float) gridHeight);
        // The selected column is tinted green and the playing column cyan; when one column is
        // both, both tints stack.
        if (j == selectedStep)
        {
            g.setColour (green.withAlpha (0.1f));
            g.fillRect (column);
        }
        if (j == shownStep)
        {
            g.setColour (cyan.withAlpha (0.18f));
            g.fillRect (column);
        }
        // Every fourth column line is brighter, so steps read in groups of four.
        g.setColour (juce::Colour (j % 4 == 0 ? 0xff415369 : 0xff253244));
        g.drawVerticalLine (juce::roundToInt (x), (float) gridTop, (float) gridBottom);

        if (step.rest)
        {
            g.setColour (muted.withAlpha (0.5f));
            // A rest is a short slash across the grid's middle (y 313 to 319 within 211 to 421).
            g.drawLine (x + 0.35f * cw, 313.0f, x + 0.65f * cw, 319.0f, 1.0f);
        }
        else
        {
            // The block sits in the step's degree row, measured up from the grid bottom as in
            // paintGrid.
            const float y = (float) gridBottom - (float) (step.degree + 1) * rowHeight;
            g.setColour (step.accent ? juce::Colour (palette::purple) : green);
            // The minimum sizes keep a note visible when columns or rows are very narrow.
            g.fillRoundedRectangle (x + 2.0f, y + 1.0f, juce::jmax (2.0f, cw - 4.0f), juce::jmax (3.0f, rowHeight - 2.0f), 2.0f);
            if (step.slide)
            {
                g.setColour (cyan);
                // The slide line runs past the column's right edge towards the next step.
                g.drawLine (x + 0.45f * cw, y + rowHeight / 2.0f, x + cw + 1.0f, y + rowHeight / 2.0f, 2.0f);
            }
        }
        if (step.locked)
        {
            g.setColour (juce::Colour (palette::ink));
            // The lock mark is a dot at the top of the column.
            g.fillEllipse (x + cw / 2.0f - 2.0f, 214.0f, 4.0f, 4.0f);
        }
        // Above 32 steps only every fourth number is drawn, so the labels do not crowd.
        if (melody.length <= 32 || j % 4 == 0)
        {
            g.setColour (j == selectedStep ? green : muted);
            g.drawText (juce::String (j + 1), juce::Rectangle<float> (x, 425.0f, cw, 15.0f), juce::Justification::centred);
        }
    }
}

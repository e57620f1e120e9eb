/*
 * Dark style for the editor. The constructor registers colours for standard JUCE widgets with the
 * base look, and the overrides draw knobs, buttons, combo boxes and value labels. A button counts
 * as lit when it is toggled on, or when it is enabled and its text is one of the primary texts;
 * lit buttons get an accent fill and outline and dark text. createSliderTextBox names each
 * slider's value box valueLabelName so that drawLabel can recognise it and draw it as a value
 * field. Every other label falls back to the V2 drawing.
 */
#include "editor/CaveLook.h"
#include "editor/Palette.h"

namespace
{
using juce::Colour;

const Colour bg { palette::bg };
const Colour panel { palette::panel };
const Colour accent { palette::accent };
const Colour muted { palette::muted };
const Colour ink { palette::ink };
const Colour cyan { palette::cyan };

const Colour fieldBody { 0xff101925 }; // text editors, combo boxes, value labels
const Colour knobTrack { 0xff344458 };
const Colour knobBodyLight { 0xff3c4b5f };
const Colour knobBodyDark { 0xff111925 };
const Colour knobRim { 0xff62758b };
const Colour unlitOutline { 0xff35495e };
const Colour comboHover { 0xff65839d };

// Matched exactly, case included, by isPrimaryText.
const char* const primaryTexts[] { "GENERATE", "PLAY", "LOAD PRESET" };

bool isLit (const juce::Button& button)
{
    // A toggled button is lit even when disabled; a primary text lights it only while enabled.
    return button.getToggleState() || (button.isEnabled() && CaveLook::isPrimaryText (button.getButtonText()));
}

juce::Rectangle<float> shrunk (juce::Rectangle<float> r, float dx, float dy)
{
    // Insets by dx on the left and right and by dy on the top and bottom, clamping the size at 0:
    // a 4-wide rectangle shrunk by 3 keeps x + 3 and a width of 0.
    return { r.getX() + dx, r.getY() + dy, juce::jmax (0.0f, r.getWidth() - 2.0f * dx), juce::jmax (0.0f, r.getHeight() - 2.0f * dy) };
}

juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}
} // namespace

bool CaveLook::isPrimaryText (const juce::String& text)
{
    for (const auto* t : primaryTexts)
        if (text == t)
            return true;
    return false;
}

CaveLook::CaveLook()
{
    struct Entry
    {
        int id;
        Colour colour;
    };
    // Applied in order through setColour on this look, so every component using it picks these
    // colours up.
    const Entry registered[] {
        { juce::Slider::textBoxTextColourId, ink },
        { juce::Slider::textBoxOutlineColourId, Colour (0x00000000) },
        { juce::Slider::textBoxBackgroundColourId, bg },
        { juce::ComboBox::backgroundColourId, bg },
        { juce::ComboBox::textColourId, ink },
        { juce::ComboBox::outlineColourId, Colour (0xff35434c) },
        { juce::PopupMenu::backgroundColourId, panel },
        { juce::PopupMenu::highlightedBackgroundColourId, Colour (0xff31554e) },
        { juce::TextEditor::backgroundColourId, fieldBody },
        { juce::TextEditor::textColourId, ink },
        { juce::TextEditor::outlineColourId, Colour (0xff304154) },
        { juce::TextEditor::focusedOutlineColourId, accent },
        { juce::TextEditor::highlightColourId, accent.withAlpha (0.25f) },
        { juce::TooltipWindow::backgroundColourId, panel },
        { juce::TooltipWindow::textColourId, ink },
        { juce::TextButton::buttonColourId, panel },
        { juce::TextButton::textColourOffId, accent },
    };
    for (const auto& c : registered)
        setColour (c.id, c.colour);
}

void CaveLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                                 float rotaryEndAngle, juce::Slider& slider)
{
    // The 3 px inset keeps the 3 px wide arcs inside the component's bounds.
    const auto area = shrunk (juce::Rectangle<int> (x, y, width, height).toFloat(), 3.0f, 3.0f);
    const float radius = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    const auto centre = area.getCentre();
    const float alphaArc = slider.isEnabled() ? 1.0f : 0.25f;
    const float alphaPointer = slider.isEnabled() ? 1.0f : 0.3f;

    const auto arc = [&] (float from, float to, Colour colour) {
        juce::Path p;
        // Angles are in radians, clockwise from twelve o'clock, the same convention `along` below
        // uses.
        p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (p, juce::PathStrokeType (3.0f));
    };
    arc (rotaryStartAngle, rotaryEndAngle, knobTrack);

    // A range that straddles zero draws its value arc from the zero position. For a linear -1 … 1
    // range, valueToProportionOfLength(0) is 0.5, so the arc starts halfway along the track.
    const bool bipolar = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    const float span = rotaryEndAngle - rotaryStartAngle;
    const float origin = bipolar ? rotaryStartAngle + (float) slider.valueToProportionOfLength (0.0) * span : rotaryStartAngle;
    const float value = rotaryStartAngle + sliderPos * span;
    // At the origin no value arc is drawn; jmin and jmax let the arc run either side of the
    // origin.
    if (value != origin)
        arc (juce::jmin (origin, value), juce::jmax (origin, value), (bipolar ? cyan : accent).withAlpha (alphaArc));

    // The body sits 4 px inside the arc radius, clamped at 0 for very small knobs.
    const float bodyRadius = juce::jmax (0.0f, radius - 4.0f);
    g.setGradientFill (juce::ColourGradient (knobBodyLight, centre.x - radius, centre.y - radius, knobBodyDark, centre.x + radius,
                                             centre.y + radius, false));
    g.fillEllipse (centre.x - bodyRadius, centre.y - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);
    g.setColour (knobRim);
    g.drawEllipse (centre.x - bodyRadius, centre.y - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius, 0.8f);

    // The point at distance r along the value angle. An angle of 0 points straight up, so sin goes
    // to x and -cos to y, because screen y grows downwards.
    const auto along = [&] (float r) { return juce::Point<float> (centre.x + r * std::sin (value), centre.y - r * std::cos (value)); };
    g.setColour (ink.withAlpha (alphaPointer));
    // The pointer runs from 35 % to 70 % of the radius, leaving the centre of the knob clear.
    g.drawLine (juce::Line<float> (along (0.35f * radius), along (0.70f * radius)), 2.0f);
}

void CaveLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                                     bool shouldDrawButtonAsDown)
{
    const auto area = shrunk (button.getLocalBounds().toFloat(), 0.5f, 0.5f);
    const bool lit = isLit (button);
    Colour fill;
    // Pressed takes precedence over hovered, and each state has a lit and an unlit shade.
    if (shouldDrawButtonAsDown)
        fill = lit ? accent.darker (0.15f) : Colour (0xff354358);
    else if (shouldDrawButtonAsHighlighted)
        fill = lit ? accent.brighter (0.1f) : Colour (0xff293b50);
    else
        fill = lit ? accent : Colour (0xff1b2939);
    g.setColour (fill);
    g.fillRoundedRectangle (area, 6.0f);

    // Passing true counts focus held by a child component as well.
    const bool focused = button.hasKeyboardFocus (true);
    g.setColour (lit || focused ? accent : unlitOutline);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

void CaveLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const bool enabled = button.isEnabled();
    Colour colour = ink;
    // The same rule as isLit, so lit buttons draw their text in the background colour over the
    // accent fill.
    if (button.getToggleState() || (enabled && isPrimaryText (button.getButtonText())))
        colour = bg;
    g.setColour (colour.withAlpha (enabled ? 1.0f : 0.4f));
    g.setFont (boldFont (14.0f));
    // At most one line, inset 7 px left and right and 2 px top and bottom.
    g.drawFittedText (button.getButtonText(), shrunk (button.getLocalBounds().toFloat(), 7.0f, 2.0f).toNearestInt(),
                      juce::Justification::centred, 1);
}

// The button position arguments are ignored; the arrow is placed at fixed offsets from the right
// edge.
void CaveLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The half-pixel inset puts the 1 px outline on pixel centres so it stays sharp.
    const juce::Rectangle<float> body (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (fieldBody);
    g.fillRoundedRectangle (body, 5.0f);

    Colour outline = unlitOutline;
    // Keyboard focus outranks hovering when choosing the outline colour.
    if (box.hasKeyboardFocus (true))
        outline = accent;
    else if (box.isMouseOverOrDragging())
        outline = comboHover;
    g.setColour (outline);
    g.drawRoundedRectangle (body, 5.0f, 1.0f);

    // A chevron 8 px wide and 4 px tall, centred vertically, with its tip 17 px from the right
    // edge.
    const float w = (float) width, midY = (float) height * 0.5f;
    juce::Path arrow;
    arrow.startNewSubPath (w - 21.0f, midY - 2.0f);
    arrow.lineTo (w - 17.0f, midY + 2.0f);
    arrow.lineTo (w - 13.0f, midY - 2.0f);
    g.setColour (muted);
    g.strokePath (arrow, juce::PathStrokeType (1.6f));
}

juce::Label* CaveLook::createSliderTextBox (juce::Slider& slider)
{
    // The base class creates the label; only its name, font and colours change here.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setName (valueLabelName);
    label->setFont (boldFont (14.0f));
    label->setColour (juce::Label::textColourId, ink);
    label->setColour (juce::Label::outlineColourId, Colour (0x00000000));
    return label;
}

void CaveLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label whose parent is a Slider also draws as a value label, even without the name.
    const bool valueLabel = label.getName() == valueLabelName || dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr;
    if (! valueLabel)
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }
    g.setColour (fieldBody);
    g.fillRoundedRectangle (label.getLocalBounds().toFloat(), 4.0f);
    // While editing, only the background is painted; the label's text editor draws the text.
    if (label.isBeingEdited())
        return;
    g.setColour (ink.withAlpha (label.isEnabled() ? 1.0f : 0.35f));
    g.setFont (boldFont (14.0f));
    g.drawFittedText (label.getText(), shrunk (label.getLocalBounds().toFloat(), 3.0f, 0.0f).toNearestInt(), juce::Justification::centred,
                      1);
}

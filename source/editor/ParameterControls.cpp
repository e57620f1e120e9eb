/*
 * Creates one name label for every parameter, plus a combo box for choice parameters or a slider
 * for all others, each bound to the processor's parameter tree by an attachment. The constructor
 * builds every control before applyFixedChanges, which reaches into those arrays by fixed indices
 * to set tooltips, styles and renamed text. layout hides everything, then shows the current page's
 * table in each group's three-by-two grid along with the five frame controls. paint and
 * addOpaqueAreas share the same panel and card rectangles. updateEnabling greys controls according
 * to live parameter values and the melody state.
 */
#include "editor/ParameterControls.h"
#include "editor/PageTables.h"
#include "editor/Palette.h"
#include "shell/PluginProcessor.h"

namespace
{
// Appended to a knob's parameter name to form its default tooltip; the tips set in
// applyFixedChanges replace it.
const juce::String knobHelp = ": drag to adjust; Shift-drag for fine control. Double-click resets; click the value to type.";
// Shared tooltip for all twelve route knobs listed in routeKnobs, replacing their default one.
const juce::String routeHelp = "Independent bipolar route: 0 off, negative reverses phase. Adds to the legacy depth/target; "
                               "several destinations can run together.";

// The filter envelope knobs that updateEnabling enables only when the envelope mode is ADSR.
constexpr std::array<int, 4> filterAdsr { pages::p ("filterAttack"), pages::p ("filterDecay"), pages::p ("filterSustain"),
                                          pages::p ("filterRelease") };
// Choice parameters that updateEnabling disables while the melody plays. They are dereferenced as
// combo boxes, so each must be a choice parameter.
constexpr std::array<int, 3> melodyLocked { pages::p ("arpPattern"), pages::p ("sequenceMode"), pages::p ("arpLatch") };
constexpr int filterEnvMode = pages::p ("filterEnvMode");

constexpr std::array<int, 12> routeKnobs { pages::p ("lfo1Filter"), pages::p ("lfo1Pitch"), pages::p ("lfo1Morph"),  pages::p ("lfo1Amp"),
                                           pages::p ("lfo1Pan"),    pages::p ("lfo1FM"),    pages::p ("lfo2Filter"), pages::p ("lfo2Pitch"),
                                           pages::p ("lfo2Morph"),  pages::p ("lfo2Amp"),   pages::p ("lfo2Pan"),    pages::p ("lfo2FM") };

// A tooltip that replaces the default one for the parameter at `index`. knobTips entries must be
// sliders and comboTips entries combo boxes, since applyFixedChanges dereferences those arrays
// without a null check.
struct Tip
{
    int index;
    const char* text;
};
constexpr std::array<Tip, 4> knobTips { {
    { pages::p ("lfoRate"), "Host sync: 0=4 beats, 1=2 beats, 2=1 beat, 3=1/2 beat, 4=1/4 beat. Free mode: Hz." },
    { pages::p ("stereoWidth"), "0 = mono, 1 = original stereo, 1.5 = wider. Applied to the complete effects output." },
    { pages::p ("lfo2Rate"), "LFO 2 free-running Hz; ignored when LFO 2 clock is Host sync." },
    { pages::p ("wavePosition"),
      "Scan six frames in the selected spectral family. LFO Morph routes scan the wavetable when Wave bank is Spectral." },
} };
constexpr std::array<Tip, 2> comboTips { {
    { pages::p ("filterSelect"), "LP, HP or BP with 12/24 dB stages. Legacy uses the original filter setting to preserve old patches." },
    { filterEnvMode, "Decay keeps the original amplitude-decay-driven filter sweep. ADSR enables the four independent "
                     "filter envelope controls." },
} };

// The macro strip and the master output, placed on every page.
struct FramePlace
{
    int index;
    juce::Rectangle<int> label, slider;
};
// Fixed bounds for the frame controls. The four macros must come first, because applyFixedChanges
// restyles framePlaces[0..3] as horizontal sliders. Every entry must be a slider, since layout
// dereferences knobs for each.
const std::array<FramePlace, 5> framePlaces { {
    { pages::p ("macroTone"), { 36, 724, 75, 20 }, { 111, 717, 163, 36 } },
    { pages::p ("macroMotion"), { 307, 724, 75, 20 }, { 382, 717, 163, 36 } },
    { pages::p ("macroSpace"), { 578, 724, 75, 20 }, { 653, 717, 163, 36 } },
    { pages::p ("macroBite"), { 849, 724, 75, 20 }, { 924, 717, 163, 36 } },
    { pages::p ("gain"), { 582, 10, 174, 19 }, { 582, 27, 174, 40 } },
} };
constexpr int gain = pages::p ("gain");

// Left edges of the four macro cards, each 271 units after the previous one, matching the 271-unit
// step of the macro labels above.
constexpr int macroCardX[4] { 24, 295, 566, 837 };
constexpr uint32_t macroCardHue[4] { palette::accent, palette::cyan, palette::purple, palette::accent };

const char* const routingGuide = "Filter ADSR and its mode are on SOUND too. Select ADSR to use independent times.\n"
                                 "\n"
                                 "Parallel routes are independent of the legacy depth.\n"
                                 "0 = off   /   negative = inverted\n"
                                 "\n"
                                 "Filter, pitch, wave, amp, pan and FM can all move together.";

// The modEnv page's empty sixth group, whose panel starts at x 752, y 482, is where the routing
// guide text goes.
const juce::Rectangle<int> routingGuideArea { 770, 524, 300, 142 };

// Group j's panel origin; its controls' grid starts 12 units right and 36 below.
juce::Point<int> panelOrigin (int group)
{
    // Three columns 364 units apart in two rows. For example, group 4 gives x = 1 * 364 + 24 = 388
    // and y = 482.
    return { (group % 3) * 364 + 24, group < 3 ? 260 : 482 };
}
} // namespace

ParameterControls::ParameterControls (KelvaneProcessor& owningProcessor, juce::Component& owner) : processor (owningProcessor)
{
    // Every control must exist before applyFixedChanges, which dereferences knobs, combos and
    // labels at fixed indices.
    for (int i = 0; i < kv::numParams; ++i)
        createControl (i, processor.parameters, owner);
    applyFixedChanges();
}

ParameterControls::~ParameterControls()
{
    // The attachments are released first because they refer to the controls reset below.
    comboAttachments.clear();
    sliderAttachments.clear();
    for (auto& combo : combos)
        combo.reset();
    for (auto& knob : knobs)
        knob.reset();
}

void ParameterControls::createControl (int index, juce::AudioProcessorValueTreeState& tree, juce::Component& owner)
{
    const auto& spec = kv::specs[(size_t) index];

    // Every parameter gets a label. Exactly one of knobs[index] and combos[index] is then set,
    // depending on the branch taken below.
    auto& name = *(labels[(size_t) index] = std::make_unique<juce::Label> (juce::String(), spec.name));
    name.setJustificationType (juce::Justification::centred);
    name.setColour (juce::Label::textColourId, juce::Colour (palette::muted));
    name.setFont (juce::Font (13.0f, juce::Font::bold));
    owner.addAndMakeVisible (name);

    if (spec.isChoice())
    {
        auto& combo = *(combos[(size_t) index] = std::make_unique<juce::ComboBox>());
        combo.setComponentID (spec.id);
        // Choices are '|'-separated and numbered from 1, so choice index n appears as item id n +
        // 1; showCurrentValues relies on this mapping.
        combo.addItemList (juce::StringArray::fromTokens (spec.choices, "|", ""), 1);
        owner.addAndMakeVisible (combo);
        comboAttachments.push_back (std::make_unique<ComboBoxAttachment> (tree, spec.id, combo));
        return;
    }

    // All non-choice parameters start as rotary knobs showing spec.decimals places;
    // applyFixedChanges later restyles the macros and the master output text box.
    auto& knob = *(knobs[(size_t) index] = std::make_unique<ReadableSlider> (spec.decimals));
    knob.setComponentID (spec.id);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 84, 18);
    owner.addAndMakeVisible (knob);
    // Brings the parameter's range, skew, default (double-click and alt-click) and text parsing.
    sliderAttachments.push_back (std::make_unique<SliderAttachment> (tree, spec.id, knob));
    // With the wheel off, scrolling over a knob changes no value.
    knob.setScrollWheelEnabled (false);
    knob.setTooltip (juce::String (spec.name) + knobHelp);
    knob.updateText();
}

void ParameterControls::showCurrentValues()
{
    // Pushes the raw parameter values into the controls without notifications, so nothing is
    // written back to the tree. For example, a choice with raw value 2.0 selects item id 3.
    for (size_t i = 0; i < kv::specs.size(); ++i)
    {
        const float value = processor.parameters.getRawParameterValue (kv::specs[i].id)->load();
        if (knobs[i] != nullptr)
            knobs[i]->setValue (value, juce::dontSendNotification);
        if (combos[i] != nullptr)
            combos[i]->setSelectedId (juce::roundToInt (value) + 1, juce::dontSendNotification);
    }
}

void ParameterControls::applyFixedChanges()
{
    for (const auto& tip : knobTips)
        knobs[(size_t) tip.index]->setTooltip (tip.text);
    for (const auto& tip : comboTips)
        combos[(size_t) tip.index]->setTooltip (tip.text);
    for (const int index : routeKnobs)
        knobs[(size_t) index]->setTooltip (routeHelp);

    // The first four framePlaces entries are the macros; gain, the fifth, gets its own text box
    // style below.
    for (size_t m = 0; m < 4; ++m)
    {
        auto& macro = *knobs[(size_t) framePlaces[m].index];
        macro.setSliderStyle (juce::Slider::LinearHorizontal);
        macro.setTextBoxStyle (juce::Slider::TextBoxRight, false, 44, 20);
        macro.setColour (juce::Slider::thumbColourId, juce::Colour (palette::accent));
        macro.setColour (juce::Slider::trackColourId, juce::Colour (palette::accent).darker (0.5f));
    }

    labels[(size_t) pages::p ("delay")]->setText ("Echo mix", juce::dontSendNotification);
    labels[(size_t) pages::p ("space")]->setText ("Room mix", juce::dontSendNotification);
    // Renaming an item leaves the text the box shows alone, and a box whose text matches no
    // item has no selection: choosing the same item again shows its new name (a host that
    // never re-sends the value would otherwise keep the old one on screen).
    auto& envelopeBox = *combos[(size_t) filterEnvMode];
    const int chosen = envelopeBox.getSelectedId();
    envelopeBox.changeItemText (1, "Decay");
    envelopeBox.setSelectedId (chosen, juce::dontSendNotification);

    labels[(size_t) gain]->setText ("MASTER OUTPUT", juce::dontSendNotification);
    labels[(size_t) gain]->setColour (juce::Label::textColourId, juce::Colour (palette::accent));
    knobs[(size_t) gain]->setTextBoxStyle (juce::Slider::TextBoxRight, false, 58, 22);
}

void ParameterControls::place (int index, int x, int y)
{
    // A 104-by-18 label, with a knob starting 17 units below it or a combo box 30 units below,
    // inset to the same column.
    labels[(size_t) index]->setBounds (x, y, 104, 18);
    labels[(size_t) index]->setVisible (true);
    if (auto* knob = knobs[(size_t) index].get())
    {
        knob->setBounds (x + 4, y + 17, 96, 62);
        knob->setVisible (true);
    }
    if (auto* combo = combos[(size_t) index].get())
    {
        combo->setBounds (x + 3, y + 30, 98, 28);
        combo->setVisible (true);
    }
}

void ParameterControls::layout (EditorPage page)
{
    // Hides every control first, so nothing from the previous page stays visible; place makes the
    // new page's controls visible again.
    for (int i = 0; i < kv::numParams; ++i)
    {
        labels[(size_t) i]->setVisible (false);
        if (knobs[(size_t) i] != nullptr)
            knobs[(size_t) i]->setVisible (false);
        if (combos[(size_t) i] != nullptr)
            combos[(size_t) i]->setVisible (false);
    }

    if (const auto* table = pages::tableOf (page))
        for (int j = 0; j < pages::numGroups; ++j)
        {
            // Slots are 107 units apart across and 80 down. Slot 4 of group 0 lands at x 36 + 107
            // = 143, y 296 + 80 = 376.
            const auto origin = panelOrigin (j) + juce::Point<int> (12, 36);
            for (int k = 0; k < pages::slotsPerGroup; ++k)
                if (const int index = table->groups[(size_t) j][(size_t) k]; index >= 0)
                    place (index, origin.x + (k % 3) * 107, origin.y + (k < 3 ? 0 : 80));
        }

    // The frame controls are placed after the page, so they show on every page, including those
    // where tableOf is null.
    for (const auto& frame : framePlaces)
    {
        labels[(size_t) frame.index]->setBounds (frame.label);
        labels[(size_t) frame.index]->setVisible (true);
        knobs[(size_t) frame.index]->setBounds (frame.slider);
        knobs[(size_t) frame.index]->setVisible (true);
    }
}

// Unlike collectScaled, this list leaves out the sliders and holds only labels and combo boxes.
void ParameterControls::collectStatic (std::vector<juce::Component*>& out)
{
    for (int i = 0; i < kv::numParams; ++i)
    {
        out.push_back (labels[(size_t) i].get());
        if (combos[(size_t) i] != nullptr)
            out.push_back (combos[(size_t) i].get());
    }
}

void ParameterControls::collectScaled (std::vector<juce::Component*>& out)
{
    for (int i = 0; i < kv::numParams; ++i)
    {
        out.push_back (labels[(size_t) i].get());
        if (knobs[(size_t) i] != nullptr)
            out.push_back (knobs[(size_t) i].get());
        if (combos[(size_t) i] != nullptr)
            out.push_back (combos[(size_t) i].get());
    }
}

namespace
{
// A group panel's 344-by-210 rectangle, both painted and reported as opaque.
juce::Rectangle<float> groupPanel (int group)
{
    const auto origin = panelOrigin (group).toFloat();
    return { origin.x, origin.y, 344.0f, 210.0f };
}

juce::Rectangle<float> macroCard (int macro)
{
    return { (float) macroCardX[macro], 706.0f, 259.0f, 57.0f };
}
} // namespace

// Adds the rectangles that paint fills completely: the six group panels on parameter pages and the
// four macro cards on every page.
void ParameterControls::addOpaqueAreas (juce::RectangleList<float>& areas, EditorPage page)
{
    if (pages::tableOf (page) != nullptr)
        for (int j = 0; j < pages::numGroups; ++j)
            areas.addWithoutMerging (groupPanel (j));
    for (int m = 0; m < 4; ++m)
        areas.addWithoutMerging (macroCard (m));
}

void ParameterControls::paint (juce::Graphics& g, EditorPage page) const
{
    if (const auto* table = pages::tableOf (page))
    {
        for (int j = 0; j < pages::numGroups; ++j)
        {
            const auto panel = groupPanel (j);
            // Skips panels that don't touch the area being repainted, testing a box 2 units larger
            // than the panel.
            if (! g.clipRegionIntersects (panel.getSmallestIntegerContainer().expanded (2)))
                continue;
            const auto origin = panel.getPosition();
            g.setColour (juce::Colour (palette::panel));
            g.fillRoundedRectangle (panel, 6.0f);
            g.setColour (juce::Colour (0xff2d3b4c));
            g.drawRoundedRectangle (panel, 6.0f, 1.0f);

            // The title rule takes its column's hue: groups 0 and 3 use accent, 1 and 4 cyan, and
            // 2 and 5 purple.
            g.setColour (juce::Colour (palette::columns[j % 3]).withAlpha (0.6f));
            g.fillRect (origin.x + 14.0f, origin.y + 34.0f, 316.0f, 1.0f);

            g.setColour (juce::Colour (palette::ink));
            g.setFont (juce::Font (12.0f, juce::Font::bold));
            g.drawText (table->titles[(size_t) j], juce::Rectangle<float> (origin.x + 14.0f, origin.y + 8.0f, 316.0f, 23.0f),
                        juce::Justification::centredLeft, true);
        }

        // The guide is drawn only on the modEnv page, in its empty sixth group, fitted into at
        // most 9 lines.
        if (page == EditorPage::modEnv && g.clipRegionIntersects (routingGuideArea))
        {
            g.setColour (juce::Colour (palette::muted));
            g.setFont (juce::Font (14.0f, juce::Font::bold));
            g.drawFittedText (routingGuide, routingGuideArea, juce::Justification::topLeft, 9);
        }
    }

    for (int m = 0; m < 4; ++m)
    {
        const auto card = macroCard (m);
        if (! g.clipRegionIntersects (card.getSmallestIntegerContainer().expanded (2)))
            continue;
        const auto x = card.getX();
        g.setColour (juce::Colour (palette::panel));
        g.fillRoundedRectangle (card, 6.0f);
        g.setColour (juce::Colour (macroCardHue[m]));
        // A 3-unit stripe along the card's left edge in that macro's hue.
        g.fillRoundedRectangle (x, 706.0f, 3.0f, 57.0f, 1.0f);
    }
}

void ParameterControls::updateEnabling (bool melodyPlaying)
{
    // Reads the live value. Any choice past index 0 counts as ADSR, because index 0 is the item
    // renamed "Decay".
    const bool adsr = processor.parameters.getRawParameterValue (kv::specs[(size_t) filterEnvMode].id)->load() > 0.5f;
    for (const int index : filterAdsr)
    {
        labels[(size_t) index]->setEnabled (adsr);
        knobs[(size_t) index]->setEnabled (adsr);
    }
    // While the melody plays, these combo boxes stay disabled whatever their value.
    for (const int index : melodyLocked)
        combos[(size_t) index]->setEnabled (! melodyPlaying);
}

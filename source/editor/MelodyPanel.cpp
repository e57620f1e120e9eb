// The Melody Lab panel's controls: building them, showing the processor's state in them
// and turning their changes into phrase edits.

#include "editor/MelodyPanel.h"
#include "editor/Palette.h"
#include "melody/MelodyPlayback.h"
#include "melody/MelodySettings.h"

#include <cstring>

namespace
{
// One settings control: the phrase setting it edits (by its name in the settings table),
// its label and place. A combo box lists the setting's allowed values through `itemText`;
// a setting without one is a slider over its range.
struct SettingControl
{
    // Must match a name in kv::melodySettings; settingNamed asserts when none does.
    const char* setting;
    const char* label;
    int x, y, width; // the label's row; the control sits 19 below it, 27 high
    // Null makes the control a slider over the setting's minimum to maximum.
    juce::String (*itemText) (int value);
};

juce::String stepsText (int v)
{
    return juce::String (v) + " steps";
}
juce::String rangeText (int v)
{
    // One octave takes the singular.
    return juce::String (v) + (v == 1 ? " octave" : " octaves");
}

// A row's index here is also its index in settingLabels and settingControls, and resized places
// each control from the row's x, y and width.
const SettingControl settingControlTable[] {
    { "key", "Root key", 20, 42, 100, [] (int v) { return juce::String (kv::melodyKeyNames[(size_t) v]); } },
    { "scale", "Scale / mode", 130, 42, 180, [] (int v) { return juce::String (kv::melodyScales[(size_t) v].name); } },
    { "harmony", "Harmony voices", 320, 42, 180, [] (int v) { return juce::String (kv::melodyHarmonies[(size_t) v].name); } },
    { "progression", "Degree progression", 510, 42, 300, [] (int v) { return juce::String (kv::melodyProgressions[(size_t) v].name); } },
    { "length", "Steps", 820, 42, 220, stepsText },
    { "style", "Style", 20, 99, 120, [] (int v) { return juce::String (kv::melodyStyleNames[(size_t) v]); } },
    { "octave", "Register", 150, 99, 100, [] (int v) { return juce::String (kv::melodyOctaveNames[(size_t) v]); } },
    { "range", "Octave range", 260, 99, 100, rangeText },
    { "density", "Density %", 370, 99, 102, nullptr },
    { "accents", "Accents %", 482, 99, 102, nullptr },
    { "slides", "Slides %", 594, 99, 102, nullptr },
    { "gate", "Gate %", 706, 99, 102, nullptr },
    { "swing", "Swing %", 818, 99, 102, nullptr },
    { "tempo", "Tempo BPM", 930, 99, 102, nullptr },
};
// Only the counts are checked; a misspelt name is caught at run time by settingNamed.
static_assert (std::size (settingControlTable) == std::tuple_size_v<decltype (kv::melodySettings)>, "one control per phrase setting");

// A linear search by name. An unknown name asserts in a debug build and falls back to the first
// setting.
const kv::MelodySetting& settingNamed (const char* name)
{
    for (const auto& s : kv::melodySettings)
        if (std::strcmp (s.name, name) == 0)
            return s;
    jassertfalse;
    return kv::melodySettings[0];
}

// A combo box's items are the setting's allowed values in order, with ids from 1.
int valueOfItem (const kv::MelodySetting& s, int id)
{
    // With an explicit value list (first entry non-zero) the id indexes that list; otherwise it
    // counts up from the minimum, e.g. minimum 8 and id 3 give 10.
    return s.only[0] != 0 ? s.only[(size_t) (id - 1)] : s.minimum + id - 1;
}
int itemOfValue (const kv::MelodySetting& s, int value)
{
    // Walks the ids until one maps to a value the setting does not allow. It returns 0 when the
    // value is not found, which leaves the combo box with no selection.
    for (int id = 1; s.allows (valueOfItem (s, id)); ++id)
        if (valueOfItem (s, id) == value)
            return id;
    return 0;
}
int itemCount (const kv::MelodySetting& s)
{
    return s.only[0] != 0 ? (int) s.only.size() : s.maximum - s.minimum + 1;
}

// The gate slider is the one control that can stand for the shared arpeggiator's gate instead of
// the phrase's own.
bool isGate (const SettingControl& c)
{
    return std::strcmp (c.setting, "gate") == 0;
}

const char* const arpTip =
    "Shared Sound / ARP-Motion control. When ARP is on it changes the edited melody, not a separate factory pattern.";
const char* const exportTip = "SAVE / DRAG source only. Factory uses current Sound/Movement sequence, Root key, Register and Tempo BPM. "
                              "MELODY ON uses the edited grid and shared ARP settings. Arps export a single held root.";
const char* const melodyOnTip =
    "ON loops the edited melody. OFF returns to normal MIDI keys. ARP direction, rate, octaves and gate below are "
    "shared with Sound / ARP-Motion.";
const char* const seedTip = "Fixed seed: GENERATE repeats it. NEW SEED makes a new phrase. MUTATE changes unlocked steps.";
const char* const melodyExportText = "Export: Melody Lab";
const char* const playedExportText = "Export: Melody + ARP";

constexpr uint32_t maxSeed = kv::maxMelodySeed;

// Sets a flag for the life of a scope.
struct ScopedFlag
{
    // Holds `updating` true during a scope, so callbacks fired while controls are being set from
    // state return early instead of writing back.
    explicit ScopedFlag (bool& f) : flag (f) { flag = true; }
    ~ScopedFlag() { flag = false; }
    bool& flag;
};
} // namespace

MelodyPanel::MelodyPanel (KelvaneProcessor& p) : processor (p)
{
    const juce::Colour muted (mutedText), green (palette::green), ink (palette::ink);
    auto styleLabel = [muted] (juce::Label& label) {
        label.setFont (juce::Font (11.0f));
        label.setColour (juce::Label::textColourId, muted);
    };

    melodyOnToggle.setComponentID (melodyOnId);
    melodyOnToggle.setColour (juce::ToggleButton::textColourId, green);
    melodyOnToggle.setTooltip (melodyOnTip);
    // Writes the playing state straight to the processor; timerCallback keeps the toggle in step
    // with it.
    melodyOnToggle.onClick = [this] { processor.setMelodyPlaying (melodyOnToggle.getToggleState()); };

    // The three shared arpeggiator combos, attached to their parameters.
    const struct
    {
        juce::ComboBox& box;
        const char* id;
        juce::StringArray items;
    } arpCombos[] { { arpBox, "arp", { "ARP: Off", "ARP: Up", "ARP: Up / Down" } },
                    { rateBox, "arpRate", { "Rate: 1/8", "Rate: 1/16", "Rate: 1/16 T", "Rate: 1/32" } },
                    { octavesBox, "arpOctaves", { "1 oct", "2 oct", "3 oct" } } };
    for (size_t i = 0; i < std::size (arpCombos); ++i)
    {
        auto& c = arpCombos[i];
        c.box.addItemList (c.items, 1);
        c.box.setComponentID (c.id);
        c.box.setTooltip (arpTip);
        // The attachment ties the box to its parameter, so the box's item ids from 1 follow the
        // parameter's choices.
        arpAttachments[i] = std::make_unique<ComboBoxAttachment> (processor.parameters, c.id, c.box);
        // The attachment has written the parameter by now; show what it changes here.
        c.box.onChange = [this] {
            if (! updating)
                refresh();
        };
    }

    exportBox.setComponentID (exportSourceId);
    exportBox.addItem (melodyExportText, 1);
    exportBox.addItem ("Export: Factory sequence / arp", 2);
    // Id 1 is the edited melody and id 2 the factory sequence; the export code tests for id 2.
    exportBox.setSelectedId (1, juce::dontSendNotification);
    exportBox.setTooltip (exportTip);
    exportBox.onChange = [this] {
        if (! updating)
            showStatus (exportBox.getSelectedId() == 2 ? "Factory: set root/register + BPM" : "Export the edited grid");
    };

    for (size_t i = 0; i < std::size (settingControlTable); ++i)
    {
        const auto& row = settingControlTable[i];
        const auto& setting = settingNamed (row.setting);
        settingLabels[i].setText (row.label, juce::dontSendNotification);
        styleLabel (settingLabels[i]);
        if (row.itemText != nullptr)
        {
            auto box = std::make_unique<juce::ComboBox>();
            // Ids run from 1 to itemCount, each labelled with the value valueOfItem gives it.
            for (int id = 1; id <= itemCount (setting); ++id)
                box->addItem (row.itemText (valueOfItem (setting, id)), id);
            // Combo boxes are never the gate, so they pass false.
            box->onChange = [this] { settingsChanged (false); };
            settingControls[i] = std::move (box);
        }
        else
        {
            auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
            slider->setRange (setting.minimum, setting.maximum, 1.0);
            slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 34, 22);
            slider->setColour (juce::Slider::thumbColourId, green);
            // Only the gate slider passes true, which is what lets settingsChanged route its value
            // to the arpeggiator.
            slider->onValueChange = [this, gate = isGate (row)] { settingsChanged (gate); };
            settingControls[i] = std::move (slider);
        }
        // The control's ID is its setting name.
        settingControls[i]->setComponentID (row.setting);
        addAndMakeVisible (settingLabels[i]);
        addAndMakeVisible (*settingControls[i]);
    }

    generateButton.onClick = [this] { generateFromSeedText(); };
    newSeedButton.onClick = [this] { newSeed(); };
    mutateButton.onClick = [this] { mutate(); };
    saveButton.onClick = [this] { saveMidi(); };
    dragButton.onDragOut = [this] { dragMidi(); };
    // dragMidiIn calls this only after the file is written; false offers the file for copying, not
    // moving.
    startFileDrag = [this] (const juce::File& file) {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, &dragButton);
    };

    seedEditor.setComponentID (seedId);
    // Ten digits cover 4294967295, but larger numbers can still be typed; generateFromSeedText
    // rejects them.
    seedEditor.setInputRestrictions (10, "0123456789");
    seedEditor.setTooltip (seedTip);
    status.setComponentID (statusId);
    styleLabel (status);
    status.setJustificationType (juce::Justification::centredLeft);
    stepInfo.setComponentID (stepInfoId);
    stepInfo.setColour (juce::Label::textColourId, green);

    degreeSlider.setComponentID (degreeId);
    degreeSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 24);
    degreeSlider.setColour (juce::Slider::thumbColourId, green);
    degreeSlider.onValueChange = [this] {
        if (updating)
            return;
        // Writes the degree of the selected step only; the slider's range comes from
        // updateSelected.
        melody.steps[(size_t) selectedStep].degree = (int) degreeSlider.getValue();
        commit();
    };
    for (auto* toggle : { &restToggle, &accentToggle, &slideToggle, &lockToggle })
    {
        toggle->setColour (juce::ToggleButton::textColourId, ink);
        // All four toggles share one handler, which rereads all of them together.
        toggle->onClick = [this] { stepTogglesChanged(); };
    }
    restToggle.setComponentID ("rest");
    accentToggle.setComponentID ("accent");
    slideToggle.setComponentID ("slide");
    lockToggle.setComponentID ("locked");

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &melodyOnToggle, &arpBox, &rateBox, &octavesBox, &exportBox, &generateButton, &newSeedButton, &mutateButton, &seedEditor,
             &saveButton, &dragButton, &status, &stepInfo, &degreeSlider, &restToggle, &accentToggle, &slideToggle, &lockToggle })
        addAndMakeVisible (c);

    // Fills the controls from the processor once, then polls it 20 times a second.
    refresh();
    startTimerHz (20);
}

MelodyPanel::~MelodyPanel()
{
    // No tick can arrive while members are being destroyed.
    stopTimer();
    for (auto& a : arpAttachments)
        a.reset(); // before the combos they drive
}

// ---- showing the state ---------------------------------------------------------------

void MelodyPanel::refresh()
{
    {
        // Guards only this block; updateSelected takes its own guard below.
        const ScopedFlag guard (updating);
        melodyOnToggle.setToggleState (processor.melodyPlaying, juce::dontSendNotification);
        // The panel edits a local copy of the phrase, which reaches the processor through commit.
        melody = processor.getMelody();
        arpCopy = kv::melodyArpFrom (processor.currentParams());

        for (size_t i = 0; i < std::size (settingControlTable); ++i)
        {
            const auto& row = settingControlTable[i];
            const auto& setting = settingNamed (row.setting);
            // Reads the phrase field through the setting's member pointer.
            const int value = melody.*setting.field;
            if (auto* box = dynamic_cast<juce::ComboBox*> (settingControls[i].get()))
                box->setSelectedId (itemOfValue (setting, value), juce::dontSendNotification);
            else if (auto* slider = dynamic_cast<juce::Slider*> (settingControls[i].get()))
            {
                // With the arpeggiator on, the gate slider shows its gate as a percentage, e.g.
                // 0.5 shows as 50, and its label changes to say so.
                const bool arpGate = isGate (row) && arpOn();
                slider->setValue (arpGate ? juce::roundToInt (arpCopy.gate * 100.0f) : value, juce::dontSendNotification);
                if (isGate (row))
                    settingLabels[i].setText (arpOn() ? "ARP gate %" : row.label, juce::dontSendNotification);
            }
        }
        const int source = exportBox.getSelectedId(); // read before the text changes: the box matches ids by text
        exportBox.changeItemText (1, arpOn() ? playedExportText : melodyExportText);
        exportBox.setSelectedId (source, juce::dontSendNotification); // shows the new text
        seedEditor.setText (juce::String (melody.seed), false);
        // A shorter phrase can leave the selection past its end, e.g. step 31 with 16 steps
        // becomes 15.
        selectedStep = juce::jlimit (0, melody.length - 1, selectedStep);
    }
    // Called outside the block above: its own guard resets `updating` to false when it ends, which
    // would clear the outer guard early if nested.
    updateSelected();
    repaint();
}

void MelodyPanel::updateSelected()
{
    const ScopedFlag guard (updating);
    const auto& step = melody.steps[(size_t) selectedStep];
    restToggle.setToggleState (step.rest, juce::dontSendNotification);
    accentToggle.setToggleState (step.accent, juce::dontSendNotification);
    slideToggle.setToggleState (step.slide, juce::dontSendNotification);
    lockToggle.setToggleState (step.locked, juce::dontSendNotification);
    // The top is at least 1 so the range is never empty, even with one row.
    degreeSlider.setRange (0.0, juce::jmax (1, rows() - 1), 1.0);
    degreeSlider.setValue (step.degree, juce::dontSendNotification);
    stepInfo.setText ("STEP " + juce::String (selectedStep + 1) + "  /  " +
                          juce::MidiMessage::getMidiNoteName (melody.note (step.degree), true, true, 4),
                      juce::dontSendNotification);
}

int MelodyPanel::rows() const noexcept
{
    // One row per scale degree over the octave range, e.g. 2 octaves of a 7-note scale give 14
    // rows.
    return melody.range * kv::melodyScales[(size_t) melody.scale].size;
}

// ---- edits ---------------------------------------------------------------------------

void MelodyPanel::settingsChanged (bool gateSlider)
{
    if (updating)
        return;
    // Every control is read back, not only the one that changed, so the phrase matches the whole
    // panel.
    for (size_t i = 0; i < std::size (settingControlTable); ++i)
    {
        const auto& row = settingControlTable[i];
        const auto& setting = settingNamed (row.setting);
        if (auto* box = dynamic_cast<juce::ComboBox*> (settingControls[i].get()))
            melody.*setting.field = valueOfItem (setting, juce::jmax (1, box->getSelectedId()));
        else if (auto* slider = dynamic_cast<juce::Slider*> (settingControls[i].get()))
        {
            const int value = juce::roundToInt (slider->getValue());
            if (! isGate (row))
                melody.*setting.field = value;
            else if (gateSlider && arpOn())
                setArpGate (value); // the shared arpeggiator's gate; the phrase's own stays
            else if (gateSlider)
                melody.*setting.field = value;
        }
    }
    // A smaller range or scale can leave degrees above the top row, e.g. 21 rows down to 14 moves
    // degree 18 to 13.
    const int top = rows() - 1;
    for (auto& step : melody.steps)
        step.degree = juce::jlimit (0, top, step.degree);
    selectedStep = juce::jlimit (0, melody.length - 1, selectedStep);
    commit();
}

void MelodyPanel::setArpGate (int percent)
{
    auto* parameter = processor.parameters.getParameter ("arpGate");
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
    const float value = (float) percent / 100.0f;
    // A missing parameter, or a value already within 0.0001 of the target, sends nothing to the
    // host.
    if (ranged == nullptr || std::abs (ranged->convertFrom0to1 (ranged->getValue()) - value) <= 0.0001f)
        return;
    // The gesture brackets the change so the host sees it as one edit.
    ranged->beginChangeGesture();
    ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
    ranged->endChangeGesture();
}

void MelodyPanel::commit()
{
    // The processor may refuse the phrase; the panel then keeps the edit while the processor does
    // not, and the next tick sees the difference and refresh reloads the processor's phrase.
    if (! processor.setMelody (melody))
    {
        showStatus ("Invalid melody settings");
        return;
    }
    updateSelected();
    repaint();
}

void MelodyPanel::generateFromSeedText()
{
    // Empty or non-numeric text reads as 0 and is rejected with the message below.
    const auto seed = seedEditor.getText().getLargeIntValue();
    if (seed < 1 || seed > (juce::int64) maxSeed)
    {
        showStatus ("Seed must be 1 to 4294967295");
        return;
    }
    // The range check makes this cast exact.
    melody.seed = (uint32_t) seed;
    melody.generate (false);
    commit();
}

void MelodyPanel::newSeed()
{
    // OR-ing in 1 makes the seed odd and never 0, so it always falls within 1 to maxSeed.
    melody.seed = (uint32_t) juce::Random::getSystemRandom().nextInt() | 1u;
    seedEditor.setText (juce::String (melody.seed), false);
    melody.generate (false);
    commit();
}

void MelodyPanel::mutate()
{
    // Steps to the next seed, wrapping from the largest back to 1 so 0 is never used.
    melody.seed = melody.seed == maxSeed ? 1u : melody.seed + 1u;
    seedEditor.setText (juce::String (melody.seed), false);
    melody.generate (true);
    commit();
}

void MelodyPanel::stepTogglesChanged()
{
    if (updating)
        return;
    // All four flags are copied at once from the toggles, which updateSelected keeps matching the
    // selected step.
    auto& step = melody.steps[(size_t) selectedStep];
    step.rest = restToggle.getToggleState();
    step.accent = accentToggle.getToggleState();
    step.slide = slideToggle.getToggleState();
    step.locked = lockToggle.getToggleState();
    commit();
}

void MelodyPanel::showStatus (const juce::String& text)
{
    status.setText (text, juce::dontSendNotification);
}

// ---- following the processor -----------------------------------------------------------

void MelodyPanel::timerCallback()
{
    // Follows the processor on every tick, even while the panel is hidden.
    melodyOnToggle.setToggleState (processor.melodyPlaying, juce::dontSendNotification);
    const int step = processor.displayStep;
    // A change in the playing step only repaints, for the cyan column.
    if (step != shownStep)
    {
        shownStep = step;
        repaint();
    }
    // A hidden panel skips the comparisons below; refresh runs again once it is visible.
    if (! isVisible())
        return;
    const auto arp = kv::melodyArpFrom (processor.currentParams());
    // Changes to the shared arpeggiator from elsewhere, such as the Sound page or the host, are
    // caught here.
    const bool arpChanged =
        arp.mode != arpCopy.mode || arp.rate != arpCopy.rate || arp.octaves != arpCopy.octaves || arp.gate != arpCopy.gate;
    // A phrase changed in the processor, or one it refused from commit, brings the whole panel
    // back in line.
    if (arpChanged || processor.getMelody() != melody)
        refresh();
}

// ---- layout ----------------------------------------------------------------------------

void MelodyPanel::resized()
{
    const int w = getWidth();
    melodyOnToggle.setBounds (220, 8, 136, 27);
    arpBox.setBounds (364, 8, 158, 27);
    rateBox.setBounds (530, 8, 116, 27);
    octavesBox.setBounds (654, 8, 70, 27);
    // Kept 20 from the right edge, so it follows the panel's width.
    exportBox.setBounds (w - 340, 8, 320, 27);
    for (size_t i = 0; i < std::size (settingControlTable); ++i)
    {
        const auto& row = settingControlTable[i];
        settingLabels[i].setBounds (row.x, row.y, row.width, 18);
        settingControls[i]->setBounds (row.x, row.y + 19, row.width, 27);
    }
    generateButton.setBounds (20, 160, 104, 32);
    newSeedButton.setBounds (134, 160, 104, 32);
    mutateButton.setBounds (248, 160, 94, 32);
    seedEditor.setBounds (352, 163, 120, 27);
    saveButton.setBounds (490, 160, 112, 32);
    dragButton.setBounds (614, 160, 130, 32);
    // The status line fills the space up to 20 from the right edge.
    status.setBounds (756, 157, w - 776, 40);
    stepInfo.setBounds (20, 449, 155, 30);
    degreeSlider.setBounds (170, 449, 270, 30);
    restToggle.setBounds (470, 450, 130, 28);
    accentToggle.setBounds (610, 450, 130, 28);
    slideToggle.setBounds (750, 450, 130, 28);
    lockToggle.setBounds (890, 450, 130, 28);
}

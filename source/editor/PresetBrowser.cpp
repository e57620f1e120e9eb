/*
 * Implements the preset browser panel. The search box, category and sort boxes and favourites
 * filter each feed rebuild, which asks browse::visibleSounds for the matching preset indices and
 * fills the list with them. The list selection drives updateSelection, which enables LOAD, the
 * favourite toggle and AUDITION and fills the details text. LOAD sets the processor's program,
 * while AUDITION holds one note on the shared keyboard state for as long as it is pressed.
 * Favourites are a per-index flag array, and every flip rebuilds the list; the audition note is
 * released on button release, on load, when the panel hides and in the destructor.
 */
#include "editor/PresetBrowser.h"
#include "editor/Palette.h"
#include "sounds/FactoryBank.h"

namespace
{
const char* const searchHint = "Search name, category or sound character...";
const char* const searchTip = "Search words or preset number. Enter moves to results; Escape clears search.";
const char* const noMatch = "No matching sounds. Clear the search or choose another category.";
constexpr int maxSearchLength = 120;
constexpr int markColumnRight = 33; // a click at or left of this x in a row flips its mark

void styleLabel (juce::Label& label, juce::uint32 colour, const char* id)
{
    label.setFont (juce::Font (13.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setComponentID (id);
}

void stopMelody (KelvaneProcessor& processor)
{
    // Atomic exchanges stop the melody and set displayStep to -1.
    processor.melodyPlaying.exchange (false);
    processor.displayStep.exchange (-1);
}
} // namespace

PresetBrowser::PresetBrowser (KelvaneProcessor& p) : processor (p)
{
    setComponentID (browserId);
    searchBox.setComponentID (searchBoxId);
    // Search text is capped at 120 characters.
    searchBox.setInputRestrictions (maxSearchLength);
    searchBox.setFont (juce::Font (15.0f));
    searchBox.setTextToShowWhenEmpty (searchHint, juce::Colour (palette::muted));
    searchBox.setTooltip (searchTip);
    searchBox.setWantsKeyboardFocus (true);
    searchBox.setSelectAllWhenFocused (false);

    categoryBox.setComponentID (categoryBoxId);
    categoryBox.addItem ("All categories", frame::allSoundsId);
    // Category ids follow the editor's scheme: id c + 2 for category c, named from its first
    // preset.
    for (int c = 0; c < kv::numCategories; ++c)
        categoryBox.addItem (kv::presets()[(size_t) (c * frame::soundsPerCategory)].category, c + 2);
    categoryBox.setSelectedId (frame::allSoundsId, juce::dontSendNotification);

    sortBox.setComponentID (sortBoxId);
    sortBox.addItem ("Factory order", browse::factoryOrder);
    sortBox.addItem ("Name A-Z", browse::nameOrder);
    sortBox.addItem ("Category A-Z", browse::categoryOrder);
    sortBox.setSelectedId (browse::factoryOrder, juce::dontSendNotification);

    list.setComponentID (listId);
    list.setRowHeight (34);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff101925));
    list.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff34495e));
    list.setOutlineThickness (1);
    list.setMultipleSelectionEnabled (false);

    favouritesOnly.setColour (juce::ToggleButton::textColourId, juce::Colour (palette::ink));
    styleLabel (countLabel, palette::muted, countLabelId);
    styleLabel (detailsLabel, palette::ink, detailsLabelId);
    styleLabel (statusLabel, palette::muted, statusLabelId);

    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &searchBox, &categoryBox, &sortBox, &favouritesOnly, &list, &countLabel, &resetButton,
                                                   &detailsLabel, &loadButton, &favouriteButton, &auditionButton, &statusLabel })
        addAndMakeVisible (c);

    // Every filter change rebuilds at once; setText with false keeps onTextChange quiet, so Escape
    // rebuilds only once.
    searchBox.onTextChange = [this] { rebuild(); };
    searchBox.onReturnKey = [this] { list.grabKeyboardFocus(); };
    searchBox.onEscapeKey = [this] {
        searchBox.setText ({}, false);
        rebuild();
    };
    categoryBox.onChange = [this] { rebuild(); };
    sortBox.onChange = [this] { rebuild(); };
    favouritesOnly.onClick = [this] { rebuild(); };
    loadButton.onClick = [this] { loadSelected(); };
    favouriteButton.onClick = [this] { favouriteSelected(); };
    // Held down from press to release even when the pointer leaves it, and never flashed
    // down again after a quick click: one press is one note.
    auditionButton.setTriggeredOnMouseDown (true);
    // onStateChange fires on every button state change, and auditionStateChanged decides from
    // isDown.
    auditionButton.onStateChange = [this] { auditionStateChanged(); };
    resetButton.onClick = [this] {
        // All three filters are reset without notification, so the single rebuild below covers
        // them.
        categoryBox.setSelectedId (frame::allSoundsId, juce::dontSendNotification);
        favouritesOnly.setToggleState (false, juce::dontSendNotification);
        searchBox.setText ({}, false);
        rebuild();
        searchBox.grabKeyboardFocus();
    };

    // Fills the list and status line from the processor at construction.
    refresh();
}

PresetBrowser::~PresetBrowser()
{
    // Releases a held audition note if the panel is destroyed while AUDITION is down.
    stopAudition();
}

juce::String PresetBrowser::character (const kv::Params& params)
{
    return browse::character (params);
}

// ---- listing -----------------------------------------------------------------------

void PresetBrowser::refresh()
{
    rebuild();
    // shownProgram records which program the status line names; the editor's timer compares it
    // with the current program to decide when to refresh.
    shownProgram = processor.currentProgram;
    statusLabel.setText ("Current sound: " + processor.getProgramName (shownProgram), juce::dontSendNotification);
}

void PresetBrowser::setSearch (const juce::String& text)
{
    searchBox.setText (text, false);
    rebuild();
}

void PresetBrowser::setBank (int index)
{
    // The index is clamped first: -1 or below gives id 1, index 0 gives id 2, and anything past
    // the last category picks the last one.
    categoryBox.setSelectedId (juce::jlimit (-1, kv::numCategories - 1, index) + 2, juce::dontSendNotification);
    rebuild();
}

void PresetBrowser::rebuild()
{
    // The selected sound is read before the list changes, because afterwards each row can hold a
    // different preset.
    const int remembered = selectedSound();
    visibleList = browse::visibleSounds (
        { searchBox.getText().toStdString(), categoryBox.getSelectedId(), favouritesOnly.getToggleState(), sortBox.getSelectedId() },
        favourites);
    list.updateContent();

    const auto rowOf = [this] (int index) {
        const auto found = std::find (visibleList.begin(), visibleList.end(), index);
        return found == visibleList.end() ? -1 : (int) (found - visibleList.begin());
    };
    if (visibleList.empty())
        list.deselectAllRows();
    else
    {
        // The selection falls back from the remembered sound to the current program and then to
        // row 0, for example when both are filtered out the first row is selected.
        int row = rowOf (remembered);
        if (row < 0)
            row = rowOf (processor.currentProgram);
        list.selectRow (juce::jmax (0, row));
    }

    countLabel.setText (juce::String ((int) visibleList.size()) + " / " + juce::String (kv::numPresets) + " sounds",
                        juce::dontSendNotification);
    updateSelection();
    repaint();
}

int PresetBrowser::selectedSound() const
{
    const int row = list.getSelectedRow();
    // No selection (row -1) or an out-of-range row gives -1, which every caller treats as nothing
    // selected.
    return row >= 0 && row < (int) visibleList.size() ? visibleList[(size_t) row] : -1;
}

void PresetBrowser::updateSelection()
{
    const int s = selectedSound();
    loadButton.setEnabled (s >= 0);
    favouriteButton.setEnabled (s >= 0);
    // AUDITION is enabled only when the selected sound is the loaded program, so it plays what is
    // loaded.
    auditionButton.setEnabled (s >= 0 && s == processor.currentProgram);
    favouriteButton.setToggleState (s >= 0 && favourites[(size_t) s], juce::dontSendNotification);
    if (s < 0)
    {
        detailsLabel.setText (noMatch, juce::dontSendNotification);
        return;
    }
    const auto& sound = kv::presets()[(size_t) s];
    detailsLabel.setText (browse::presetNumber (s) + "  " + sound.name + "\n" + sound.category + "  |  " + browse::character (sound.params),
                          juce::dontSendNotification);
}

// ---- actions -----------------------------------------------------------------------

void PresetBrowser::loadSelected()
{
    const int s = selectedSound();
    if (s < 0)
        return;
    // The audition note and the melody stop before the program changes.
    stopAudition();
    stopMelody (processor);
    processor.setCurrentProgram (s);
    // Reads currentProgram back instead of using s, so shownProgram matches what the processor
    // holds.
    shownProgram = processor.currentProgram;
    statusLabel.setText ("Loaded: " + processor.getProgramName (s) + ". Hold AUDITION to hear it.", juce::dontSendNotification);
    updateSelection();
    list.repaint();
}

void PresetBrowser::favouriteSelected()
{
    if (const int s = selectedSound(); s >= 0)
        flipFavourite (s);
}

void PresetBrowser::flipFavourite (int index)
{
    favourites[(size_t) index] = ! favourites[(size_t) index];
    // The rebuild is needed so the favourites-only filter and the favourite toggle reflect the
    // flip.
    rebuild();
}

void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // Only clicks at x 0 to 33 of a row flip its favourite; other clicks are left to the list's
    // own row selection.
    if (row < 0 || row >= (int) visibleList.size() || event.x > markColumnRight)
        return;
    list.selectRow (row);
    flipFavourite (visibleList[(size_t) row]);
}

// ---- audition ----------------------------------------------------------------------

void PresetBrowser::auditionStateChanged()
{
    const bool down = auditionButton.isDown();
    // A note starts only on the first down state with LOAD enabled; further down states while held
    // are ignored through auditioning, and any state that is not down ends the note.
    if (down && loadButton.isEnabled() && ! auditioning)
    {
        stopMelody (processor);
        processor.keyboardState.noteOn (auditionChannel, auditionNote, 0.8f);
        auditioning = true;
    }
    else if (! down)
        stopAudition();
}

void PresetBrowser::stopAudition()
{
    // The guard sends one noteOff for each note started.
    if (! auditioning)
        return;
    processor.keyboardState.noteOff (auditionChannel, auditionNote, 0.0f);
    auditioning = false;
}

void PresetBrowser::visibilityChanged()
{
    if (! isVisible())
        stopAudition();
}

// ---- layout ------------------------------------------------------------------------

void PresetBrowser::resized()
{
    // Positions are fixed panel units; only the list, reset button and status line follow the
    // width, so in the 1072-wide panelArea the list is 1032 wide and reset sits at x 902.
    const int w = getWidth();
    searchBox.setBounds (20, 52, 445, 32);
    categoryBox.setBounds (477, 52, 215, 32);
    sortBox.setBounds (704, 52, 170, 32);
    favouritesOnly.setBounds (885, 52, 170, 32);
    list.setBounds (20, 118, w - 40, 290);
    countLabel.setBounds (20, 409, 300, 22);
    resetButton.setBounds (w - 170, 409, 150, 25);
    detailsLabel.setBounds (20, 438, 580, 54);
    loadButton.setBounds (610, 446, 140, 36);
    favouriteButton.setBounds (762, 446, 125, 36);
    auditionButton.setBounds (899, 446, 153, 36);
    statusLabel.setBounds (20, 487, w - 40, 20);
}

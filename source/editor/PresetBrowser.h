#pragma once
// PresetBrowser: the editor's BROWSER page. Lists the 240 factory sounds, narrowed by a
// search (every keystroke), a category and the favourites marked in this open editor,
// sorted three ways; loads the chosen sound as the current program and auditions the
// loaded sound while HOLD TO AUDITION is held (note 48 on MIDI channel 16). It stores
// nothing: favourites live and die with this object.
//
// Message thread only. It shares with the audio thread the processor's atomics and its
// `keyboardState` (which hands notes on through the lock-free screen-keyboard queue).

#include "editor/PresetSearch.h"
#include "shell/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class PresetBrowser : public juce::Component, public juce::ListBoxModel
{
public:
    explicit PresetBrowser (KelvaneProcessor&);
    ~PresetBrowser() override;

    // Lists again and shows the current sound in the status line.
    void refresh();
    // Puts `text` into the search field (no change notification) and lists again.
    void setSearch (const juce::String& text);
    // Filters on category `index` (0..23, clamped; below 0 lists every category).
    void setBank (int index);
    void rebuild();
    void updateSelection();
    void loadSelected();
    void favouriteSelected();
    void stopAudition();

    static juce::String character (const kv::Params&);

    const std::vector<int>& getVisibleList() const noexcept { return visibleList; }
    bool isFavourite (int index) const { return favourites[(size_t) index]; }
    bool isAuditioning() const noexcept { return auditioning; }
    // The program the status line tells of: the editor refreshes the browser when the
    // processor's program differs.
    int getShownProgram() const noexcept { return shownProgram; }

    // ---- juce::ListBoxModel ----
    int getNumRows() override { return (int) visibleList.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override { loadSelected(); }
    void returnKeyPressed (int) override { loadSelected(); }
    void selectedRowsChanged (int) override { updateSelection(); }

    // ---- juce::Component ----
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    // Component IDs of the children without a text of their own.
    static constexpr const char* browserId = "presetBrowser";
    static constexpr const char* searchBoxId = "presetSearch";
    static constexpr const char* categoryBoxId = "presetCategory";
    static constexpr const char* sortBoxId = "presetSort";
    static constexpr const char* listId = "presetList";
    static constexpr const char* countLabelId = "presetCount";
    static constexpr const char* detailsLabelId = "presetDetails";
    static constexpr const char* statusLabelId = "presetStatus";

    static constexpr int auditionNote = 48;
    static constexpr int auditionChannel = 16;

private:
    // The bank index of the selected row; -1 when no listed row is selected.
    int selectedSound() const;
    void auditionStateChanged();
    void flipFavourite (int index);

    KelvaneProcessor& processor;
    juce::TextEditor searchBox { "Search presets" };
    juce::ComboBox categoryBox, sortBox;
    juce::ListBox list { "Factory sounds", this };
    juce::TextButton resetButton { "RESET FILTERS" }, loadButton { "LOAD PRESET" }, favouriteButton { "FAVOURITE" },
        auditionButton { "HOLD TO AUDITION" };
    juce::ToggleButton favouritesOnly { "Favourites only" };
    juce::Label countLabel, detailsLabel, statusLabel;

    std::vector<int> visibleList;
    browse::Favourites favourites {};
    bool auditioning = false;
    int shownProgram = -1; // the program the status line tells of

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};

#pragma once
// WaveEditor: a transparent strip over the first preview card's plot that turns mouse
// input into four callbacks. A press or drag scans (the horizontal position as a fraction
// of the width, unclamped); a pop-up-menu click asks for the wave family menu. It draws
// nothing. Message thread only.
//
// How the editor uses it: it owns one `WaveEditor` and one `WaveScan`, calls
// `waveScan.connect (waveEditor, *this)` once, puts the wave editor in its scaled list at
// `WaveEditor::canvasBounds()`, and shows it only on the five parameter pages. Its
// `editWaveAt (x)` is `waveScan.scanTo (x); repaint();`, and its destructor calls
// `waveScan.end()` (the `WaveScan` destructor does so too).

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class WaveEditor : public juce::Component, public juce::SettableTooltipClient
{
public:
    WaveEditor();
    ~WaveEditor() override;

    // Over the first preview card's plot, in canvas units.
    static juce::Rectangle<int> canvasBounds() { return { 36, 181, 320, 56 }; }

    std::function<void (float)> onScan; // fraction of the width, on press and drag
    std::function<void()> onMenu;       // a pop-up-menu click
    std::function<void()> onDragStart;  // a scanning press begins
    std::function<void()> onDragEnd;    // a scanning press ends

    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    float fractionOf (const juce::MouseEvent&) const;

    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveEditor)
};

// The editor's side of the wave editor: which parameter a scan moves (`wavePosition` on
// the Spectral bank, `morph` on Classic), the host gesture around a scanning press, and
// the family menu. Every change goes through the host-notifying parameter calls.
class WaveScan
{
public:
    explicit WaveScan (juce::AudioProcessorValueTreeState&);
    ~WaveScan(); // ends a gesture still open

    // Fills the wave editor's four callbacks; `editor` is repainted after every change and
    // guards the asynchronous menu (its result is dropped once `editor` is gone).
    void connect (WaveEditor&, juce::Component& editor);

    // The parameter a scan would move now, from the wave bank's current value.
    juce::RangedAudioParameter& chosenParameter() const;
    // The parameter of the open scanning gesture; null when none is open.
    juce::RangedAudioParameter* scanParameter() const noexcept { return scanning; }

    void begin();          // opens the gesture on the chosen parameter
    void scanTo (float x); // x clamped to 0..1 is the value (both scanned ranges are 0..1)
    void end();            // closes the open gesture, if any

    // Menu ids: 1 "Classic morph", then 2..5 the spectral families in `waveSet` order.
    static juce::PopupMenu familyMenu();
    // A menu result: 0 (dismissed) changes nothing; 1 selects the Classic bank; 2..5 the
    // Spectral bank and family r - 2, each parameter change its own host gesture.
    void applyFamily (int result);

private:
    juce::AudioProcessorValueTreeState& parameters;
    juce::RangedAudioParameter* scanning = nullptr;

    JUCE_DECLARE_NON_COPYABLE (WaveScan)
};

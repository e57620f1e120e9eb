/*
 * Maps the wave editor's callbacks onto host parameters. A press opens one change gesture on the
 * parameter the bank selects, each scan sets it inside that gesture, and release closes it. Menu
 * choices set bank and family, each as its own complete gesture. `scanning` is non-null exactly
 * while a gesture is open.
 */
#include "editor/WaveEditor.h"

namespace
{
// Moves one parameter to `value` (in its own units) as a complete host gesture.
void setAsGesture (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    // The plain value, such as family 3, is mapped to the normalised value the host call expects.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}
} // namespace

WaveScan::WaveScan (juce::AudioProcessorValueTreeState& tree) : parameters (tree) {}

WaveScan::~WaveScan()
{
    end();
}

void WaveScan::connect (WaveEditor& waveEditor, juce::Component& editor)
{
    waveEditor.onDragStart = [this] { begin(); };
    waveEditor.onDragEnd = [this] { end(); };
    waveEditor.onScan = [this, &editor] (float x) {
        scanTo (x);
        editor.repaint();
    };
    waveEditor.onMenu = [this, &waveEditor, &editor] {
        familyMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&waveEditor),
                                    [this, safeEditor = juce::Component::SafePointer<juce::Component> (&editor)] (int result) {
                                        if (safeEditor == nullptr || result == 0)
                                            return;
                                        applyFamily (result);
                                        safeEditor->repaint();
                                    });
    };
}

juce::RangedAudioParameter& WaveScan::chosenParameter() const
{
    // Bank 0 means Classic; any value above 0 means Spectral.
    const bool spectral = parameters.getRawParameterValue ("waveBank")->load() > 0.0f;
    return *parameters.getParameter (spectral ? "wavePosition" : "morph");
}

void WaveScan::begin()
{
    end(); // a press that never saw its release must not leave a gesture open
    scanning = &chosenParameter();
    scanning->beginChangeGesture();
}

void WaveScan::scanTo (float x)
{
    // With no open gesture, for example from `editWaveAt`, the chosen parameter is set outside any
    // gesture.
    auto& parameter = scanning != nullptr ? *scanning : chosenParameter();
    // x is already the normalised value because both scanned ranges are 0..1; 1.25 becomes 1.
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, x));
}

void WaveScan::end()
{
    if (scanning != nullptr)
        scanning->endChangeGesture();
    scanning = nullptr;
}

juce::PopupMenu WaveScan::familyMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Classic morph");
    menu.addSeparator();
    menu.addItem (2, "Original spectral");
    menu.addItem (3, "Digital spectral");
    menu.addItem (4, "Vocal / formant");
    menu.addItem (5, "Hollow / organ");
    return menu;
}

void WaveScan::applyFamily (int result)
{
    if (result < 1 || result > 5)
        return;
    // Result 1 gives bank 0; result 4 gives bank 1 and then family 2.
    setAsGesture (*parameters.getParameter ("waveBank"), result == 1 ? 0.0f : 1.0f);
    if (result >= 2)
        setAsGesture (*parameters.getParameter ("waveSet"), (float) (result - 2));
}

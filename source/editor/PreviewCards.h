#pragma once
// PreviewCards: the three cards above the parameter groups (the oscillator's single
// cycle, LFO 1's shape and an envelope), recomputed from the current raw parameter
// values on every paint. Message thread only; reads parameters through their atomics and
// the spectral tables, which are read-only once built.
//
// How the editor uses it: it owns one `PreviewCards` built on the processor's parameter
// tree and calls `previewCards.paint (g, page)` in its `paint()` with the canvas scale
// already applied, after the header and before `ParameterControls::paint`. Nothing is
// drawn on the MELODY LAB and BROWSER pages.

#include "editor/EditorPage.h"
#include "shell/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// The cards' curves, t = 0..1 across the plot; results are -1..1 for ordinary values.
namespace previewCurves
{
float classicWave (float t, float morph);                 // saw (0) to square (0.5) to sine (1)
float spectralWave (float t, int family, float position); // band level 0, frames blended
float lfoShape (float t, int shape);                      // 0 sine, 1 triangle, else S & H
// Envelope level 0..1 with a 0.3 s sustain hold drawn between decay and release.
float adsrLevel (float t, float attack, float decay, float sustain, float release);
} // namespace previewCurves

class PreviewCards
{
public:
    static constexpr int numCards = 3;
    static constexpr int numPoints = 321;

    // Every raw value the cards' titles and curves are made of, in a fixed order.
    static constexpr int numInputs = 14;
    using Inputs = std::array<float, numInputs>;

    explicit PreviewCards (juce::AudioProcessorValueTreeState&);

    Inputs inputs() const;
    // The canvas area of the three cards together.
    static juce::Rectangle<float> area();

    void paint (juce::Graphics&, EditorPage page) const;
    // Canvas areas the cards fill with an opaque colour on `page`.
    static void addOpaqueAreas (juce::RectangleList<float>& areas, EditorPage page);

    // What card `card` shows on `page` now: its title and its curve's value at t.
    juce::String title (int card, EditorPage page) const;
    float value (int card, EditorPage page, float t) const;

private:
    float raw (int index) const noexcept { return values[(size_t) index]->load(); }

    std::array<std::atomic<float>*, kv::numParams> values {};

    JUCE_DECLARE_NON_COPYABLE (PreviewCards)
};

// Temporary: empty parameter pages so the frame builds before the pages are merged.
#include "editor/ParameterControls.h"
#include "editor/PreviewCards.h"
#include "editor/WaveEditor.h"

// Only the processor reference is kept and the owner goes unused, so no control is built or added
// to it, and the label, knob and combo arrays hold null pointers; collectScaled then adds nothing
// to the editor's list.
ParameterControls::ParameterControls (KelvaneProcessor& p, juce::Component&) : processor (p) {}
ParameterControls::~ParameterControls() = default;
void ParameterControls::layout (EditorPage) {}
void ParameterControls::collectScaled (std::vector<juce::Component*>&) {}
void ParameterControls::paint (juce::Graphics&, EditorPage) const {}
void ParameterControls::updateEnabling (bool) {}
PreviewCards::PreviewCards (juce::AudioProcessorValueTreeState&) {}
void PreviewCards::paint (juce::Graphics&, EditorPage) const {}
WaveEditor::WaveEditor() = default;
WaveEditor::~WaveEditor() = default;
void WaveEditor::mouseDown (const juce::MouseEvent&) {}
void WaveEditor::mouseDrag (const juce::MouseEvent&) {}
void WaveEditor::mouseUp (const juce::MouseEvent&) {}
// WaveScan keeps the parameter tree reference, while connect, scanTo and end have empty bodies, so
// KelvaneEditor::editWaveAt only repaints.
WaveScan::WaveScan (juce::AudioProcessorValueTreeState& p) : parameters (p) {}
WaveScan::~WaveScan() = default;
void WaveScan::connect (WaveEditor&, juce::Component&) {}
void WaveScan::scanTo (float) {}
void WaveScan::end() {}

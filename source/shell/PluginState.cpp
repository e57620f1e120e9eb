// Plug-in state and patch files: the parameter tree plus the program, the schema
// version and the phrase, as JUCE binary XML. Reading is strict and all-or-nothing
// (StateReader); nothing here touches the audio thread except through the parameter
// tree, the melody lock and the atomics.

#include "melody/io/MelodyTree.h"
#include "shell/AtomicFile.h"
#include "shell/ExactPosition.h"
#include "shell/PluginProcessor.h"
#include "shell/StateReader.h"

#include <cmath>
#include <optional>

namespace
{
// A skewed range does not map a value to 0..1 and back exactly, so replaceState can
// move a stored value by an ulp or so. The value the audio thread reads is the tree
// adapter's: the parameter's value taken to 0..1 and back once more.
std::optional<float> exactNormalised (const juce::NormalisableRange<float>& range, float target)
{
    return kv::exactPosition (range.convertTo0to1 (target), target, [&range] (float normalised) {
        return range.convertFrom0to1 (range.convertTo0to1 (range.convertFrom0to1 (normalised)));
    });
}
} // namespace

void KelvaneProcessor::pinRestoredValues (const juce::ValueTree& state)
{
    for (const auto& child : state)
    {
        auto* parameter = parameters.getParameter (child["id"].toString());
        auto* raw = parameters.getRawParameterValue (child["id"].toString());
        if (parameter == nullptr || raw == nullptr)
            continue;
        const float stored = (float) (double) child["value"];
        if (raw->load() == stored)
            continue;
        if (const auto exact = exactNormalised (parameters.getParameterRange (child["id"].toString()), stored))
            parameter->setValueNotifyingHost (*exact);
    }
}

void KelvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    auto state = parameters.copyState();
    // The values the audio thread reads: a program change made off the message thread sets
    // them without the tree hearing of it.
    for (auto child : state)
        if (auto* raw = parameters.getRawParameterValue (child["id"].toString()))
            child.setProperty ("value", raw->load(), nullptr);
    // Written afresh in a fixed order, so the blob does not depend on what was restored before.
    state.removeAllProperties (nullptr);
    state.setProperty ("program", currentProgram.load(), nullptr);
    state.setProperty ("schemaVersion", kv::stateSchemaVersion, nullptr);
    state.setProperty ("melodyXml", kv::melodyXml (getMelody()), nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KelvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restorePatch (data, sizeInBytes);
}

bool KelvaneProcessor::restorePatch (const void* data, int size, kv::Refusal* why)
{
    kv::RestoredState restored;
    if (! kv::readState (data, size, parameters.state.getType(), restored, why))
        return false;

    // Tree, phrase and program are taken over as one step: no other state call runs in between.
    const juce::ScopedLock lock (stateLock);
    // replaceState shares the tree and flushes its own (possibly moved) values into it.
    const auto stored = restored.tree.createCopy();
    parameters.replaceState (restored.tree);
    pinRestoredValues (stored);
    setMelody (restored.melody);
    melodyPlaying = false;
    displayStep = -1;
    currentProgram = restored.program;
    restoredProgram = restored.program;
    resetRequested = true;
    return true;
}

bool KelvaneProcessor::savePatchFile (const juce::File& file, juce::String* error)
{
    const juce::ScopedLock lock (stateLock);
    juce::MemoryBlock blob;
    getStateInformation (blob);
    if (blob.isEmpty())
    {
        if (error != nullptr)
            *error = "the state could not be written";
        return false;
    }
    return kv::writeAtomically (file, blob.getData(), blob.getSize(), error);
}

bool KelvaneProcessor::loadPatchFile (const juce::File& file, kv::Refusal* why)
{
    const juce::ScopedLock lock (stateLock);
    const auto refuse = [why] (kv::StateRefusal rule, std::string detail) {
        if (why != nullptr)
            *why = { rule, std::move (detail) };
        return false;
    };
    const auto size = file.getSize();
    if (size > kv::maxPatchFileBytes)
        return refuse (kv::StateRefusal::tooLarge,
                       std::to_string (size) + " bytes; a patch file holds at most " + std::to_string (kv::maxPatchFileBytes));
    if (size < 1)
        return refuse (kv::StateRefusal::unreadable, file.existsAsFile() ? "empty file" : "no such file");

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return refuse (kv::StateRefusal::unreadable, "cannot open: " + in.getStatus().getErrorMessage().toStdString());
    juce::MemoryBlock data ((size_t) size);
    if (in.read (data.getData(), (int) size) != (int) size || ! in.isExhausted())
        return refuse (kv::StateRefusal::unreadable, "the file changed while it was read");
    if (! restorePatch (data.getData(), (int) size, why))
        return false;
    // A host restoring its own state reads the program back itself (VST3: with the controller's
    // state); a patch the user opens is news to it. Told during a host's restore, JUCE's VST3
    // host would get a late call that can outlive the plug-in.
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
    return true;
}

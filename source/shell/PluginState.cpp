// Plug-in state and patch files: the parameter tree plus the program, the schema
// version and the phrase, as JUCE binary XML. Reading is strict and all-or-nothing
// (StateReader); nothing here touches the audio thread except through the parameter
// tree, the melody lock and the atomics.

#include "MelodyTree.h"
#include "PluginProcessor.h"
#include "StateReader.h"

void KelvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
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

bool KelvaneProcessor::restorePatch (const void* data, int size)
{
    kv::RestoredState restored;
    if (! kv::readState (data, size, parameters.state.getType(), restored))
        return false;

    parameters.replaceState (restored.tree);
    setMelody (restored.melody);
    melodyPlaying = false;
    displayStep = -1;
    currentProgram = restored.program;
    resetRequested = true;
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
    return true;
}

bool KelvaneProcessor::savePatchFile (const juce::File& file)
{
    juce::MemoryBlock blob;
    getStateInformation (blob);
    if (blob.isEmpty())
        return false;

    // The target is replaced only by a complete, flushed file; a failure anywhere
    // before the final rename leaves the previous file as it was.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (blob.getData(), blob.getSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

bool KelvaneProcessor::loadPatchFile (const juce::File& file)
{
    const auto size = file.getSize();
    if (size < 1 || size > kv::maxPatchFileBytes)
        return false;

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return false;
    juce::MemoryBlock data ((size_t) size);
    if (in.read (data.getData(), (int) size) != (int) size || ! in.isExhausted())
        return false;
    return restorePatch (data.getData(), (int) size);
}

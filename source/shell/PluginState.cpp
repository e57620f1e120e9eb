#include "PluginProcessor.h"

void KelvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty ("program", currentProgram.load(), nullptr);
    state.setProperty ("schemaVersion", 5, nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KelvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;
    auto tree = juce::ValueTree::fromXml (*xml);
    const int program = tree.getProperty ("program", 0);
    parameters.replaceState (tree);
    if (program >= 0 && program < kv::numPresets)
        currentProgram = program;
    resetRequested = true;
}


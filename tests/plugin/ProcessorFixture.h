#pragma once
// Helpers for driving KelvaneProcessor block by block in tests.

#include "OfflineHost.h"
#include "shell/PluginProcessor.h"

#include <gtest/gtest.h>

namespace testing_support
{
inline void setParameter (KelvaneProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// First sample index whose absolute value exceeds the threshold, or -1.
inline int firstSoundingSample (const juce::AudioBuffer<float>& buffer, float threshold = 1.0e-6f)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (0, i)) > threshold || std::abs (buffer.getSample (1, i)) > threshold)
            return i;
    return -1;
}
} // namespace testing_support

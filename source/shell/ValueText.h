#pragma once
// A parameter value as text: a rounded integer with no decimals, otherwise exactly
// `decimals` digits after the point, trailing zeros kept. The host's parameter text and
// the editor's value boxes read the same.

#include <juce_core/juce_core.h>

inline juce::String valueText (double value, int decimals)
{
    if (decimals == 0)
        return juce::String (juce::roundToInt (value));
    return juce::String (value, decimals);
}

#pragma once
// Helpers shared by the editor tests: parameter values by id (set as the plug-in tests
// do), synthetic mouse events delivered straight to a component, and a recorder of the
// host gestures a processor sees.

#include "ProcessorFixture.h"
#include "shell/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace editor_testing
{
using testing_support::setParameter;

inline float rawValue (KelvaneProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// A mouse event at `position` in `target`'s own coordinates; with `pressedAt`, a drag of
// the left button from there.
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1,
                                    std::optional<juce::Point<float>> pressedAt = std::nullopt)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             pressedAt.value_or (position),
             now,
             clicks,
             pressedAt.has_value() };
}

// Every gesture begin and end, in order, as "+id" and "-id".
struct GestureRecorder : juce::AudioProcessorListener
{
    explicit GestureRecorder (KelvaneProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("+" + std::string (kv::specs[(size_t) index].id));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("-" + std::string (kv::specs[(size_t) index].id));
    }

    KelvaneProcessor& processor;
    std::vector<std::string> events;
};
} // namespace editor_testing

#pragma once
// Keeps a restored state from being undone by a program change the host made just before it.
//
// Hosts restore a project in their own order. Ardour first selects the saved program (which
// loads the factory sound and reports its 86 values to the host), then hands over the saved
// state, and then plays the reported values back into the plug-in, which would turn the user's
// edited sound into the unedited preset. So for a short time after a restore (five seconds of
// processed audio; Ardour without a window plays them back more than a second in), a parameter set to exactly the value that the preceding program change
// reported keeps its restored value. Any other value is the user's or the automation's and ends
// the guard for that parameter; choosing a program or another restore ends it for all. Within
// the same time, a program change to the program the restore has just set is the host selecting
// it again, not a request to reload the preset.
//
// Threads: `programReported`, `stateRestored` and `end` run under the processor's state lock
// (never on the audio thread); `advance` runs on the audio thread; the parameter callback runs
// on whichever thread sets a parameter. They share only atomics.

#include "shell/Params.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class RestoreGuard : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr double holdSeconds = 5.0;

    // Watches the first kv::numParams parameters of `processor`, in table order.
    explicit RestoreGuard (juce::AudioProcessor& processor);
    ~RestoreGuard() override;

    // A program change has just set every parameter to `reported` (normalised, as sent to the host).
    void programReported (const std::array<float, kv::numParams>& reported) noexcept;
    // A state has just been taken over; the parameters hold its values.
    void stateRestored (int program, double sampleRate) noexcept;
    bool isRepeatOfRestoredProgram (int program) const noexcept;
    void end() noexcept;

    // Audio thread: `numSamples` more samples have been processed.
    void advance (int numSamples) noexcept;

private:
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    std::array<juce::AudioProcessorParameter*, kv::numParams> watched {};
    std::array<float, kv::numParams> lastReport {};
    bool hasReport = false;

    std::atomic<int64_t> samplesLeft { 0 };
    std::atomic<int> restoredProgram { -1 };
    std::array<std::atomic<bool>, kv::numParams> armed {};
    std::array<std::atomic<float>, kv::numParams> echo {};
    std::array<std::atomic<float>, kv::numParams> keep {};

    JUCE_DECLARE_NON_COPYABLE (RestoreGuard)
};

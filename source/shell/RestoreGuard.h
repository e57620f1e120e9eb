#pragma once
// Keeps a restored state from being undone by a program change the host made just before it.
//
// A program change loads the factory sound and reports its 86 values to the host, and hosts
// pass such reports back into the plug-in, some of them late. Ardour reopens a project by
// selecting the saved program, then handing over the saved state, and then plays the reported
// values back, which would turn the user's edited sound into the unedited preset. So for a
// while after a restore that follows a program change (thirty seconds of processed audio:
// Ardour without a window plays the reports back some seconds later), a parameter set to
// exactly the value the program change reported keeps its restored value; every other value
// is taken and becomes the value to keep. Within the same time, the first program change to
// the program the restore has just set is the host selecting it again, not a request to reload
// the preset.
//
#include "shell/Params.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class RestoreGuard : private juce::AudioProcessorParameter::Listener, private juce::Timer
{
public:
    static constexpr double holdSeconds = 30.0;

    // Watches the first kv::numParams parameters of `processor`, in table order.
    explicit RestoreGuard (juce::AudioProcessor& processor);
    ~RestoreGuard() override;

    // A program change has just set every parameter to `reported` (normalised, as sent to the host).
    void programReported (const std::array<float, kv::numParams>& reported) noexcept;
    // A state is about to be taken over: its own values are not reports.
    void suspend() noexcept;
    // A state has just been taken over; the parameters hold its values.
    void stateRestored (int program, double sampleRate) noexcept;
    // True once for the first change to the restored program within the hold time.
    bool isRepeatOfRestoredProgram (int program) noexcept;
    void end() noexcept;

    // Audio thread: `numSamples` more samples have been processed.
    void advance (int numSamples) noexcept;

private:
    void hold (size_t index, float reported) noexcept;
    void openWindow (double sampleRate) noexcept;
    void timerCallback() override;
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    std::array<juce::AudioProcessorParameter*, kv::numParams> watched {};
    std::atomic<int64_t> samplesLeft { 0 };
    std::atomic<bool> suspended { false };
    bool reportPending = false; // state lock only
    std::atomic<int> restoredProgram { -1 };
    std::array<std::atomic<bool>, kv::numParams> armed {};
    std::array<std::atomic<float>, kv::numParams> echo {};
    std::array<std::atomic<float>, kv::numParams> keep {};
    std::array<std::atomic<bool>, kv::numParams> refused {};

    JUCE_DECLARE_NON_COPYABLE (RestoreGuard)
};

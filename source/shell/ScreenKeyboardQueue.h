#pragma once
// Carries notes played on the editor's keyboard (or auditioned by the browser) from
// the message thread to the audio thread without a lock. It listens to the processor's
// juce::MidiKeyboardState, whose own merge call would take a mutex on the audio thread.
// Single producer (the thread playing the on-screen keys), single consumer (audio).

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class ScreenKeyboardQueue : public juce::MidiKeyboardState::Listener
{
public:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        push (juce::MidiMessage::noteOn (channel, note, velocity));
    }

    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override
    {
        push (juce::MidiMessage::noteOff (channel, note));
    }

    // Audio thread: hands every waiting event to `handle`, oldest first.
    template <typename Handler>
    void drain (Handler&& handle)
    {
        const auto scope = fifo.read (fifo.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            handle (events[(size_t) (scope.startIndex1 + i)]);
        for (int i = 0; i < scope.blockSize2; ++i)
            handle (events[(size_t) (scope.startIndex2 + i)]);
    }

    void clear() { drain ([] (const juce::MidiMessage&) {}); }

private:
    void push (const juce::MidiMessage& message)
    {
        const auto scope = fifo.write (1); // a full queue drops the event rather than wait
        if (scope.blockSize1 > 0)
            events[(size_t) scope.startIndex1] = message;
    }

    static constexpr int capacity = 256;
    juce::AbstractFifo fifo { capacity };
    std::array<juce::MidiMessage, capacity> events;
};

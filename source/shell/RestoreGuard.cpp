#include "shell/RestoreGuard.h"
#include "shell/ExactPosition.h"

namespace
{
// Hosts hand a reported value back as float or double; either way it comes back within this.
constexpr float echoTolerance = 1.0e-6f;

// The position that gives back exactly the value the parameter holds now, so putting it back
// leaves the value the audio thread reads untouched to the last bit.
float currentPosition (juce::AudioProcessorParameter& parameter)
{
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&parameter);
    if (ranged == nullptr)
        return parameter.getValue();
    float held = ranged->convertFrom0to1 (parameter.getValue());
    if (auto* floating = dynamic_cast<juce::AudioParameterFloat*> (ranged))
        held = floating->get();
    else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
        held = (float) choice->getIndex();
    const auto& range = ranged->getNormalisableRange();
    const auto exact = kv::exactPosition (range.convertTo0to1 (held), held, [&range] (float p) { return range.convertFrom0to1 (p); });
    return exact.value_or (parameter.getValue());
}
} // namespace

RestoreGuard::RestoreGuard (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    jassert (parameters.size() >= kv::numParams);
    for (int i = 0; i < kv::numParams && i < parameters.size(); ++i)
    {
        watched[(size_t) i] = parameters[i];
        parameters[i]->addListener (this);
    }
}

RestoreGuard::~RestoreGuard()
{
    stopTimer();
    for (auto* parameter : watched)
        if (parameter != nullptr)
            parameter->removeListener (this);
}

void RestoreGuard::programReported (const std::array<float, kv::numParams>& reported) noexcept
{
    end();
    for (size_t i = 0; i < watched.size(); ++i)
        if (watched[i] != nullptr)
            hold (i, reported[i]);
    reportPending = true;
}

void RestoreGuard::openWindow (double sampleRate) noexcept
{
    samplesLeft = (int64_t) (holdSeconds * (sampleRate > 0.0 ? sampleRate : 48000.0));
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (50);
}

// Message thread: the host hears the value each refused parameter kept.
void RestoreGuard::timerCallback()
{
    for (size_t i = 0; i < watched.size(); ++i)
        if (refused[i].exchange (false))
            watched[i]->sendValueChangedMessageToListeners (watched[i]->getValue());
    if (samplesLeft.load() <= 0)
        stopTimer();
}

void RestoreGuard::suspend() noexcept
{
    suspended = true;
}

void RestoreGuard::stateRestored (int program, double sampleRate) noexcept
{
    // The reports of the program change before this restore may still be on their way back:
    // against them, the parameters keep the restored values.
    for (size_t i = 0; i < watched.size(); ++i)
    {
        if (reportPending && armed[i].load())
            keep[i] = currentPosition (*watched[i]);
        else
            armed[i] = false;
    }
    reportPending = false; // one restore answers one program change
    restoredProgram = program;
    suspended = false;
    openWindow (sampleRate);
}

void RestoreGuard::hold (size_t i, float reported) noexcept
{
    echo[i] = reported;
    keep[i] = currentPosition (*watched[i]);
    armed[i] = true;
}

bool RestoreGuard::isRepeatOfRestoredProgram (int program) noexcept
{
    int restored = program;
    return samplesLeft.load() > 0 && restoredProgram.compare_exchange_strong (restored, -1);
}

void RestoreGuard::end() noexcept
{
    suspended = false;
    reportPending = false;
    samplesLeft = 0;
    restoredProgram = -1;
    for (auto& flag : armed)
        flag = false;
}

void RestoreGuard::advance (int numSamples) noexcept
{
    auto left = samplesLeft.load (std::memory_order_relaxed);
    while (left > 0 && ! samplesLeft.compare_exchange_weak (left, std::max<int64_t> (0, left - numSamples), std::memory_order_relaxed))
    {}
}

// Runs inside the parameter's own notification, before the parameter tree reads the new value,
// so putting the restored position back leaves the sound as restored.
void RestoreGuard::parameterValueChanged (int index, float newValue)
{
    if (index < 0 || index >= kv::numParams || samplesLeft.load() <= 0 || suspended.load())
        return;
    const auto i = (size_t) index;
    if (! armed[i].load())
        return;
    if (std::abs (newValue - echo[i].load()) > echoTolerance)
    {
        keep[i] = currentPosition (*watched[i]); // a real change: the value to hold from now on
        return;
    }
    watched[i]->setValue (keep[i].load());
    refused[i] = true;
}

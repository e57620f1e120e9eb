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
    for (auto* parameter : watched)
        if (parameter != nullptr)
            parameter->removeListener (this);
}

void RestoreGuard::programReported (const std::array<float, kv::numParams>& reported) noexcept
{
    end();
    lastReport = reported;
    hasReport = true;
}

void RestoreGuard::stateRestored (int program, double sampleRate) noexcept
{
    end();
    for (size_t i = 0; i < watched.size(); ++i)
    {
        if (! hasReport || watched[i] == nullptr)
            continue;
        const float restored = currentPosition (*watched[i]);
        if (std::abs (lastReport[i] - restored) <= echoTolerance)
            continue; // the report and the state agree: nothing to guard
        echo[i] = lastReport[i];
        keep[i] = restored;
        armed[i] = true;
    }
    hasReport = false; // one restore answers one program change
    restoredProgram = program;
    samplesLeft = (int64_t) (holdSeconds * (sampleRate > 0.0 ? sampleRate : 48000.0));
}

bool RestoreGuard::isRepeatOfRestoredProgram (int program) const noexcept
{
    return samplesLeft.load() > 0 && program == restoredProgram.load();
}

void RestoreGuard::end() noexcept
{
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
    if (index < 0 || index >= kv::numParams || samplesLeft.load() <= 0)
        return;
    const auto i = (size_t) index;
    if (! armed[i].load())
        return;
    if (std::abs (newValue - echo[i].load()) > echoTolerance)
    {
        armed[i] = false; // a real change: from now on this parameter takes what it is given
        return;
    }
    watched[i]->setValue (keep[i].load());
}

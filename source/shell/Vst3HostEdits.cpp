#include "shell/Vst3HostEdits.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

struct Vst3HostEdits::Handler
{
    Steinberg::FUnknownPtr<Steinberg::Vst::IComponentHandler> pointer;
};

Vst3HostEdits::Vst3HostEdits() = default;
Vst3HostEdits::~Vst3HostEdits() = default;

void Vst3HostEdits::setHandler (Steinberg::FUnknown* unknown)
{
    handler.reset();
    if (unknown == nullptr)
        return;
    auto found = std::make_unique<Handler>();
    found->pointer = Steinberg::FUnknownPtr<Steinberg::Vst::IComponentHandler> (unknown);
    if (found->pointer)
        handler = std::move (found);
}

bool Vst3HostEdits::available() const noexcept
{
    return handler != nullptr;
}

void Vst3HostEdits::edit (const juce::String& parameterId, float normalised) const
{
    if (handler == nullptr)
        return;
    // The id the VST3 wrapper gives a parameter: the hash of its string id, without the sign bit.
    const auto id = (Steinberg::Vst::ParamID) parameterId.hashCode() & 0x7fffffffu;
    auto& host = *handler->pointer;
    host.beginEdit (id);
    host.performEdit (id, (Steinberg::Vst::ParamValue) normalised);
    host.endEdit (id);
}

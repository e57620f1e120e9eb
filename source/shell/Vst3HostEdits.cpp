#include "shell/Vst3HostEdits.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

void Vst3HostEdits::setHandler (Steinberg::FUnknown* unknown)
{
    handler = nullptr;
    if (unknown != nullptr)
        handler = Steinberg::FUnknownPtr<Steinberg::Vst::IComponentHandler> (unknown).getInterface(); // released on return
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
    handler->beginEdit (id);
    handler->performEdit (id, (Steinberg::Vst::ParamValue) normalised);
    handler->endEdit (id);
}

#pragma once
// The VST3 host's component handler, when the plug-in runs as a VST3 and the host gave one.
// Through it a program chosen from the host's own thread tells the host each new value at
// once, on that thread, as an edit: the host's copies of the parameters follow the program,
// and whatever the host does with the values it does in order — before a state it restores
// afterwards, never after it. (The wrapper's own route for reports made off the message
// thread holds them and sends them with a later audio block, where a host applies them
// after that restore.)

#include <juce_core/juce_core.h>

namespace Steinberg
{
class FUnknown;
namespace Vst
{
class IComponentHandler;
}
} // namespace Steinberg

class Vst3HostEdits
{
public:
    // The host's handler (or null), as the wrapper passes it on.
    void setHandler (Steinberg::FUnknown* handler);
    bool available() const noexcept;

    // One edit of the parameter `parameterId` to `normalised` (0..1), with its gesture.
    void edit (const juce::String& parameterId, float normalised) const;

private:
    // Not kept alive from here: the host owns it while it talks to the plug-in, and a host may
    // tie its own clean-up to the last reference (JUCE's hosting deletes pending work with it).
    Steinberg::Vst::IComponentHandler* handler = nullptr;
};

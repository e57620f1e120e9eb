// libFuzzer target for the stored phrase reader: the input is taken as the XML text
// embedded in the plug-in state. A refusal leaves the record untouched; an accepted
// phrase is valid and reads back equal from what the writer makes of it.

#include "melody/io/MelodyTree.h"

#include <cstdlib>
#include <cstring>

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "melody property broken: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A juce::String never holds a NUL or invalid UTF-8 when it comes from parsed XML.
    if (std::memchr (data, 0, size) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) size))
        return 0;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    kv::Melody initial;
    initial.generate (false);
    kv::Melody melody = initial;
    if (! kv::readMelodyXml (text, melody))
    {
        check (melody == initial, "a refused phrase changed the record");
        return 0;
    }
    check (melody.valid(), "an invalid phrase was accepted");
    kv::Melody again;
    check (kv::readMelodyXml (kv::melodyXml (melody), again), "the written phrase was refused");
    check (again == melody, "the written phrase read back different");
    return 0;
}

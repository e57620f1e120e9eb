#pragma once
// The floats behind an effect's delay line. `assign` has every page of it present before
// it returns, so the audio thread never takes a page fault on a line. Where the system
// can, the pages a new line still lacks are brought in by one call rather than faulted in
// one by one as they are first written: tens of microseconds a fault on a virtual machine,
// some two hundred pages for the effects' lines.

#include <cstddef>
#include <memory>

namespace kv
{
class LineMemory
{
public:
    // `count` floats, each `value`: what the line held before is gone. Not on the audio
    // thread (it allocates, unless the count is the one it already has).
    void assign (size_t count, float value);

    float* data() noexcept { return floats.get(); }
    const float* data() const noexcept { return floats.get(); }
    size_t size() const noexcept { return count; }
    float* begin() noexcept { return data(); }
    float* end() noexcept { return data() + count; }
    float& operator[] (size_t i) noexcept { return floats[i]; }
    const float& operator[] (size_t i) const noexcept { return floats[i]; }

private:
    std::unique_ptr<float[]> floats;
    size_t count = 0;
};
} // namespace kv

#pragma once
// The one 32-bit xorshift generator step (13, 17, 5): the voices' white noise, the LFO
// sample-and-hold and the melody generator all draw from it.

#include <cstdint>

namespace kv
{
inline uint32_t xorshift (uint32_t& r) noexcept
{
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return r;
}
} // namespace kv

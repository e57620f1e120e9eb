#pragma once
// The one 32-bit xorshift generator step (13, 17, 5): the voices' white noise, the LFO
// sample-and-hold and the melody generator all draw from it.

#include <cstdint>

namespace kv
{
constexpr uint32_t xorshift (uint32_t& r) noexcept
{
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return r;
}

namespace detail
{
// Each step only shifts and xors, so it is linear over the bits of the state: k steps
// take each 4-bit slice of the state to a fixed word, and the state after them is the
// words of its eight slices xored together. words[k][slice][value], for k up to 16.
struct XorshiftJumps
{
    static constexpr int maxSteps = 16;
    uint32_t words[maxSteps + 1][8][16];
};

constexpr XorshiftJumps makeXorshiftJumps()
{
    XorshiftJumps jumps {};
    for (int k = 0; k <= XorshiftJumps::maxSteps; ++k)
        for (int slice = 0; slice < 8; ++slice)
            for (uint32_t value = 0; value < 16; ++value)
            {
                uint32_t r = value << (4 * slice);
                for (int step = 0; step < k; ++step)
                    xorshift (r);
                jumps.words[k][slice][value] = r;
            }
    return jumps;
}

inline constexpr XorshiftJumps xorshiftJumps = makeXorshiftJumps();
} // namespace detail

// Leaves `r` where `steps` calls of xorshift would (0..16 steps), in eight table reads
// whatever the count: for draws nobody reads that still advance the shared generator.
inline void skipXorshift (uint32_t& r, int steps) noexcept
{
    const auto& words = detail::xorshiftJumps.words[steps];
    const uint32_t s = r;
    r = words[0][s & 15u] ^ words[1][(s >> 4) & 15u] ^ words[2][(s >> 8) & 15u] ^ words[3][(s >> 12) & 15u] ^ words[4][(s >> 16) & 15u] ^
        words[5][(s >> 20) & 15u] ^ words[6][(s >> 24) & 15u] ^ words[7][s >> 28];
}
} // namespace kv

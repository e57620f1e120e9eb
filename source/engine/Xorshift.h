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
// take each byte of the state to a fixed word, and the state after them is the words of
// its four bytes xored together. words[k][byte][value], for k up to 16.
struct XorshiftJumps
{
    static constexpr int maxSteps = 16;
    uint32_t words[maxSteps + 1][4][256];
};

constexpr XorshiftJumps makeXorshiftJumps()
{
    XorshiftJumps jumps {};
    for (int k = 0; k <= XorshiftJumps::maxSteps; ++k)
        for (int byte = 0; byte < 4; ++byte)
        {
            uint32_t bitWords[8] {};
            for (int bit = 0; bit < 8; ++bit)
            {
                uint32_t r = 1u << (8 * byte + bit);
                for (int step = 0; step < k; ++step)
                    xorshift (r);
                bitWords[bit] = r;
            }
            // A byte's word is the xor of its bits' words: the word without its top bit, and that bit's.
            for (uint32_t value = 1; value < 256; ++value)
            {
                int top = 7;
                while ((value >> top) == 0)
                    --top;
                jumps.words[k][byte][value] = jumps.words[k][byte][value ^ (1u << top)] ^ bitWords[top];
            }
        }
    return jumps;
}

inline constexpr XorshiftJumps xorshiftJumps = makeXorshiftJumps();
} // namespace detail

// Leaves `r` where `steps` calls of xorshift would (0..16 steps), in four table reads
// whatever the count: for draws nobody reads that still advance the shared generator.
inline void skipXorshift (uint32_t& r, int steps) noexcept
{
    const auto& words = detail::xorshiftJumps.words[steps];
    const uint32_t s = r;
    r = words[0][s & 255u] ^ words[1][(s >> 8) & 255u] ^ words[2][(s >> 16) & 255u] ^ words[3][s >> 24];
}
} // namespace kv

#pragma once
// The voices' white noise for one sample: one draw from the shared generator per sounding
// voice, in voice order (a voice whose release ends in this sample included). The order
// of draws is part of the sound: the LFO's sample-and-hold draws from the same generator.

#include "engine/Xorshift.h"

#include <cstdint>
#include <cstring>

namespace kv
{
// One generator state as white noise in -1..+1, as noiseFromStates below converts it.
inline float noiseFromState (uint32_t state) noexcept
{
    return (float) (int32_t) (state ^ 0x80000000u) * (1.0f / 2147483648.0f);
}

// A generator state as white noise in -1..+1: the same value as osc::whiteNoise gives
// (the state less 2^31 is exact as a signed word, and scaling by 2^-31 commutes with
// rounding to float), four voices at once.
inline void noiseFromStates (const int32_t* states, float* noise, int count) noexcept
{
    using Words = int32_t __attribute__ ((vector_size (16)));
    using Floats = float __attribute__ ((vector_size (16)));
#pragma GCC unroll 4
    for (int i = 0; i < count; i += 4)
    {
        Words w;
        std::memcpy (&w, states + i, sizeof (w));
        const Floats f = __builtin_convertvector(w ^ INT32_MIN, Floats) * (1.0f / 2147483648.0f);
        std::memcpy (noise + i, &f, sizeof (f));
    }
}

// The draws of the `count` sounding voices into noise[i] (0 for the others). Out of line:
// the caller's common case, the skip below, stays small enough to inline.
__attribute__ ((noinline)) inline void drawAudibleVoiceNoise (uint32_t& state, uint32_t sounding, int count, float (&noise)[16]) noexcept
{
    int32_t states[16]; // 2^31 is the state that gives 0
    for (int32_t& s : states)
        s = INT32_MIN;
    uint32_t r = state;
    if ((sounding & (sounding + 1)) == 0)
    {
        // Voices 0 to count - 1, as voices are taken lowest first: no bit scan.
#pragma GCC unroll 4
        for (int i = 0; i < count; ++i)
            states[i] = (int32_t) xorshift (r);
    }
    else
    {
        for (uint32_t bits = sounding; bits != 0; bits &= bits - 1)
            states[__builtin_ctz (bits)] = (int32_t) xorshift (r);
    }
    state = r;
    noiseFromStates (states, noise, 16);
}

// The voices' noise for the sample: sounding voice i's draw at [i], 0 for the other voices.
// `count` is the number of sounding voices (the bits set in `sounding`, at least one).
// At noise level 0 no one hears the draws, so only the generator moves on, to where the
// draws would have left it, and the noise is a shared row of zeros; otherwise the draws go
// into `noise`, which is returned.
inline const float* drawVoiceNoise (uint32_t& state, uint32_t sounding, int count, float level, float (&noise)[16]) noexcept
{
    static constexpr float silence[16] {};
    if (level == 0.0f)
    {
        skipXorshift (state, count);
        return silence;
    }
    drawAudibleVoiceNoise (state, sounding, count, noise);
    return noise;
}
} // namespace kv

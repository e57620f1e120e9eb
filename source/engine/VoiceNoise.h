#pragma once
// The voices' white noise for one sample: one draw from the shared generator per sounding
// voice, in voice order (a voice whose release ends in this sample included). The order
// of draws is part of the sound: the LFO's sample-and-hold draws from the same generator.

#include "engine/Lanes.h"
#include "engine/Xorshift.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h> // the gathers of the AVX2 build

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

// Set bits of a voice mask, from a table: the baseline instruction set has no popcnt,
// and the library's routine is a call.
inline int countVoices (uint32_t voices) noexcept
{
    static constexpr auto counts = [] {
        struct
        {
            uint8_t of[256];
        } table {};
        for (int i = 1; i < 256; ++i)
            table.of[i] = (uint8_t) ((i & 1) + table.of[i >> 1]);
        return table;
    }();
    return counts.of[voices & 0xffu] + counts.of[(voices >> 8) & 0xffu];
}

// The draws of voices 0 to n - 1 (1 <= n <= 16) into noise[i] (0 for the others), built
// for AVX2: the state after k steps is the xor of four table words of the first state's
// bytes (skipXorshift), so all sixteen states are gathered side by side instead of
// stepped one after another.
__attribute__ ((target ("avx2"))) inline void drawFirstVoicesNoiseAvx2 (uint32_t& state, int n, float (&noise)[16]) noexcept
{
    static_assert (detail::XorshiftJumps::maxSteps >= 16);
    const int* words = reinterpret_cast<const int*> (&detail::xorshiftJumps.words[0][0][0]);
    const uint32_t s = state;
    const __m256i count = _mm256_set1_epi32 (n);
    __m256i last = _mm256_setzero_si256();
    for (int half = 0; half < 2; ++half)
    {
        // Lane j holds the state after 8 * half + j + 1 steps: rows of 4 x 256 words.
        const __m256i steps = _mm256_add_epi32 (_mm256_setr_epi32 (1, 2, 3, 4, 5, 6, 7, 8), _mm256_set1_epi32 (8 * half));
        const __m256i row = _mm256_slli_epi32 (steps, 10);
        __m256i w = _mm256_i32gather_epi32 (words, _mm256_add_epi32 (row, _mm256_set1_epi32 ((int) (s & 255u))), 4);
        w = _mm256_xor_si256 (
            w, _mm256_i32gather_epi32 (words, _mm256_add_epi32 (row, _mm256_set1_epi32 ((int) (256 + ((s >> 8) & 255u)))), 4));
        w = _mm256_xor_si256 (
            w, _mm256_i32gather_epi32 (words, _mm256_add_epi32 (row, _mm256_set1_epi32 ((int) (512 + ((s >> 16) & 255u)))), 4));
        w = _mm256_xor_si256 (w, _mm256_i32gather_epi32 (words, _mm256_add_epi32 (row, _mm256_set1_epi32 ((int) (768 + (s >> 24)))), 4));
        // Voices from n on hear nothing: the state 2^31 gives 0.
        const __m256i drawn = _mm256_cmpgt_epi32 (_mm256_add_epi32 (count, _mm256_set1_epi32 (1)), steps);
        const __m256i word = _mm256_blendv_epi8 (_mm256_set1_epi32 (INT32_MIN), w, drawn);
        const __m256 f = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_xor_si256 (word, _mm256_set1_epi32 (INT32_MIN))),
                                        _mm256_set1_ps (1.0f / 2147483648.0f));
        _mm256_storeu_ps (noise + 8 * half, f);
        last = w;
        if (n <= 8)
        {
            std::memset (noise + 8, 0, 8 * sizeof (float));
            break;
        }
    }
    // Where n steps leave the generator: lane n - 1 of the half that holds it.
    alignas (32) uint32_t lastWords[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (lastWords), last);
    state = lastWords[(n - 1) & 7];
}

// The draws of the sounding voices into noise[i] (0 for the others). Out of line: the
// caller's common case, the skip below, stays small enough to inline.
__attribute__ ((noinline)) inline void drawAudibleVoiceNoise (uint32_t& state, uint32_t sounding, float (&noise)[16]) noexcept
{
    if ((sounding & (sounding + 1)) == 0 && lanes::hasAvx2)
    {
        drawFirstVoicesNoiseAvx2 (state, countVoices (sounding), noise);
        return;
    }
    int32_t states[16]; // 2^31 is the state that gives 0
    for (int32_t& s : states)
        s = INT32_MIN;
    uint32_t r = state;
    if ((sounding & (sounding + 1)) == 0)
    {
        // Voices 0 to n - 1, as voices are taken lowest first: no bit scan.
        const int n = countVoices (sounding);
#pragma GCC unroll 4
        for (int i = 0; i < n; ++i)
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

// noise[i] receives sounding voice i's draw; the other voices' entries are 0. At noise
// level 0 no one hears the draws, so only the generator moves on, to where the draws
// would have left it.
inline void drawVoiceNoise (uint32_t& state, uint32_t sounding, float level, float (&noise)[16]) noexcept
{
    if (level == 0.0f)
    {
        std::memset (noise, 0, sizeof (noise));
        skipXorshift (state, countVoices (sounding));
    }
    else
        drawAudibleVoiceNoise (state, sounding, noise);
}
} // namespace kv

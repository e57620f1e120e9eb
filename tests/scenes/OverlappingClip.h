#pragma once
// The comparison clip the performance suite plays on every contender: 10 s, 16 notes
// entering every 0.5 s and held 3 s each, so up to seven overlap, spread over three
// octaves around middle C. Times are in samples at 48 kHz.

#include <algorithm>
#include <cstdint>

namespace kv::scenes
{
inline constexpr double clipSampleRate = 48000.0;
inline constexpr double clipSeconds = 10.0;
inline constexpr int clipNoteCount = 16;

struct ClipNote
{
    int64_t start;
    int64_t end;
    int note;
    float velocity;
};

inline ClipNote clipNote (int i)
{
    static constexpr int notes[clipNoteCount] { 48, 55, 60, 64, 67, 52, 59, 62, 65, 72, 57, 50, 69, 63, 58, 53 };
    const auto start = (int64_t) (i * 0.5 * clipSampleRate);
    const auto end = std::min ((int64_t) ((i * 0.5 + 3.0) * clipSampleRate), (int64_t) ((clipSeconds - 0.5) * clipSampleRate));
    return { start, end, notes[i], 0.8f };
}
} // namespace kv::scenes

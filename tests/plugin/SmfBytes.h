#pragma once
// Standard MIDI files byte by byte, for tests that need a file no writer would make.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testing_support
{
using Bytes = std::vector<uint8_t>;

inline void appendBigEndian (Bytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back ((uint8_t) (value >> (8 * i)));
}

// Header (format 1 unless given) and one MTrk chunk per track, each of the given bytes.
inline Bytes smf (uint16_t division, std::initializer_list<Bytes> tracks, uint16_t format = 1)
{
    Bytes out { 'M', 'T', 'h', 'd', 0, 0, 0, 6 };
    appendBigEndian (out, format, 2);
    appendBigEndian (out, (uint32_t) tracks.size(), 2);
    appendBigEndian (out, division, 2);
    for (const auto& track : tracks)
    {
        out.insert (out.end(), { 'M', 'T', 'r', 'k' });
        appendBigEndian (out, (uint32_t) track.size(), 4);
        out.insert (out.end(), track.begin(), track.end());
    }
    return out;
}

inline const Bytes endOfTrack { 0x00, 0xff, 0x2f, 0x00 };

inline Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace testing_support

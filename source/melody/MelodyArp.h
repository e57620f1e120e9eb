#pragma once
// The shared arpeggiator settings as melody playback and MIDI export see them.
// The processor refreshes them from the `arp`, `arpRate`, `arpOctaves` and `arpGate`
// parameters at the start of every block.

namespace kv
{
struct MelodyArp
{
    int mode = 0;       // 0 Off, 1 Up, 2 Up / Down
    int rate = 1;       // 0 1/8, 1 1/16, 2 1/16 T, 3 1/32
    int octaves = 1;    // 1..3
    float gate = 0.65f; // 0.1..0.95 of a grid step
};
} // namespace kv

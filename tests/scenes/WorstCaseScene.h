#pragma once
// The sound the engine is slowest on, shared by the reference test and the benchmarks:
// three copies, phase modulation into the spectral bank, 24 dB lowpass, comb, drive,
// chorus, echo, diffuse room, phaser, both LFOs and a little noise.

#include "shell/Params.h"

namespace kv::scenes
{
inline void setWorstCase (Params& p)
{
    p.unison = 3;
    p.detune = 0.3f;
    p.osc2 = 3;
    p.waveBank = 1;
    p.waveSet = 2;
    p.wavePosition = 0.4f;
    p.filterSelect = 2;
    p.resonance = 0.6f;
    p.comb = 0.5f;
    p.drive = 0.6f;
    p.chorus = 0.5f;
    p.delay = 0.4f;
    p.space = 0.5f;
    p.roomMode = 1;
    p.phaserMix = 0.5f;
    p.lfoDepth = 0.3f;
    p.lfo2Depth = 0.4f;
    p.lfo1Morph = 0.3f;
    p.lfo2Pan = 0.5f;
    p.noise = 0.1f;
}

// The sixteen notes it is held on: from C2 up in minor thirds.
inline constexpr int worstCaseNoteCount = 16;
inline constexpr int worstCaseNote (int i)
{
    return 36 + 3 * i;
}
} // namespace kv::scenes

#pragma once
// Kelvane beside other synthesizers in the same process: the same 10 s clip of 16
// overlapping notes, thread CPU time, contenders interleaved, medians of repetitions.
// The peers are LV2 plug-ins hosted through JUCE (see scripts/bench-setup.sh).

namespace suite
{
void runPeers (int repetitions);
} // namespace suite

#pragma once
// The effects chain after the voice sum: chorus, echo, room, phaser, output cuts,
// saturating output gain, stereo width, DC blocker and the final clamp.
// Every delay line is sized in `prepare`; `process` never allocates.

#include "ModFrame.h"
#include "Params.h"

namespace kv
{
class Effects
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // Runs the chain in place on one stereo sample.
    void process (float& left, float& right, const Params& p, const ModFrame& frame, double tempo, float gain, float width) noexcept;

private:
    double sr = 48000.0;
};
} // namespace kv

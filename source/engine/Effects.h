#pragma once
// The effects chain after the voice sum, in its fixed order: chorus, cross-fed echo,
// room (cave network always running, cave or diffuse return), phaser, output low and
// high cuts, saturating output gain, stereo width, DC blocker and the final clamp.
//
// Audio thread only. Every delay line is sized in `prepare`; `process` never
// allocates. Before the first `prepare` the lines are empty: the chorus, echo and
// room are skipped and only the phaser and output stage run.

#include "engine/Chorus.h"
#include "engine/Echo.h"
#include "engine/ModFrame.h"
#include "engine/OutputStage.h"
#include "engine/Phaser.h"
#include "engine/Room.h"
#include "shell/Params.h"

#include <limits>

namespace kv
{
class Effects
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // Takes what the chain runs with from the parameters and the host tempo: call before
    // the first `process` and whenever either moves (the engine does so with its other
    // values formed from them). Cheap where nothing moved.
    void setParams (const Params& p, double tempo) noexcept;

    // Runs the chain in place on one stereo sample. `gainSmooth` is the smoothed output
    // gain; `widthSmooth` is moved toward `stereoWidth` by `widthCoeff` at the width stage.
    void process (float& left, float& right, const ModFrame& frame, float gainSmooth, float& widthSmooth, float widthCoeff) noexcept;

    // The same, built into the caller: the engine's render, itself built for each
    // instruction set, takes the chain in, so the chain's state stays put across the sample.
    KV_LANE_INLINE void run (float& left, float& right, const ModFrame& frame, float gainSmooth, float& widthSmooth,
                             float widthCoeff) noexcept;

    // The longest run `run` takes at once.
    static constexpr int maxRun = 16;

    // The chain on a run of n <= maxRun samples whose settings and effect amounts stand
    // still (the engine's runs end at its control ticks), from inLeft/inRight into
    // outLeft/outRight, each sample with its own smoothed gain: the samples `run` gives one
    // by one, bit for bit, as added into zeros. Each stage goes over the whole run before
    // the next, its state in registers; the cave's reads come first (its lines are longer
    // than a run) and the saturators of two samples share one eight-lane tanh.
    void run (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n, const ModFrame& frame,
              const float* gainSmooth, float& widthSmooth, float widthCoeff) noexcept;

    Chorus chorus;
    Echo echo;
    CaveNetwork cave;
    DiffuseNetwork diffuse;
    Phaser phaser;
    OutputStage output;

private:
    // A sample of the diffuse room after the echo, in both forms of the chain: the cave
    // (which keeps running under it) and the diffuse lines read, fed and stored, the return
    // mixed in, the phaser and the output drive. Gives the saturated cave feed in lanes 0
    // and 1 and the saturated output in lanes 2 and 3.
    KV_LANE_INLINE StereoLanes diffuseRoomSample (StereoLanes& x, const ModFrame& frame, float gainSmooth) noexcept;

    int roomMode = 0;
};

KV_LANE_INLINE void Effects::run (float& left, float& right, const ModFrame& frame, float gainSmooth, float& widthSmooth,
                                  float widthCoeff) noexcept
{
    // The running pair: left and right in lanes 0 and 1, copied in 2 and 3.
    StereoLanes x { left, right, left, right };

    // A sample that is not a number would live on in every line; let it go as silence.
    // (Both sides at once: finite is a magnitude no greater than the largest float.)
    x = magnitude (x) <= std::numeric_limits<float>::max() ? x : StereoLanes {};

    if (chorus.ready())
        chorus.process (x, frame.chorusEff);

    if (! echo.ready())
    {
        phaser.process (x);
        left = x[0];
        right = x[1];
        output.process (left, right, gainSmooth, widthSmooth, widthCoeff);
        return;
    }

    echo.process (x, frame.delayEff);

    // No saturator here feeds another within the sample (what the room's lines saturate
    // is read back from the next sample on), so the lines' saturators and the output
    // saturation go through one tanh, lane for lane the values each would give alone.
    StereoLanes saturated;
    if (roomMode == 0)
    {
        const StereoLanes caveReturns = cave.readReturns();
        const StereoLanes caveFeed = cave.feedback (x, caveReturns);
        x += caveReturns * frame.spaceEff;
        phaser.process (x);
        const StereoLanes drive = output.drive (x, gainSmooth);
        saturated = tanhLanes (__builtin_shufflevector (caveFeed, drive, 0, 1, 4, 5));
        cave.store (saturated);
    }
    else
        saturated = diffuseRoomSample (x, frame, gainSmooth);
    output.finish (__builtin_shufflevector (saturated, saturated, 2, 3, 2, 3), left, right, widthSmooth, widthCoeff);
}

KV_LANE_INLINE StereoLanes Effects::diffuseRoomSample (StereoLanes& x, const ModFrame& frame, float gainSmooth) noexcept
{
    const StereoLanes caveReturns = cave.readReturns();
    const StereoLanes caveFeed = cave.feedback (x, caveReturns);
    const DiffuseNetwork::Lines lines = diffuse.readLines();
    const DiffuseNetwork::Lines diffuseFeed = diffuse.feedback (x, lines);
    DiffuseNetwork::mixReturn (x, lines, frame.spaceEff);
    phaser.process (x);
    const StereoLanes drive = output.drive (x, gainSmooth);
    using Eight = lanes::Lanes<8>::Floats;
    const StereoLanes pairs = __builtin_shufflevector (caveFeed, drive, 0, 1, 4, 5);
    const Eight saturated = tanhLanes<Eight> (__builtin_shufflevector (pairs, diffuseFeed, 0, 1, 2, 3, 4, 5, 6, 7));
    cave.store (__builtin_shufflevector (saturated, saturated, 0, 1, 2, 3));
    diffuse.store (__builtin_shufflevector (saturated, saturated, 4, 5, 6, 7));
    return __builtin_shufflevector (saturated, saturated, 0, 1, 2, 3);
}
} // namespace kv

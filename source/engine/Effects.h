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

    Chorus chorus;
    Echo echo;
    CaveNetwork cave;
    DiffuseNetwork diffuse;
    Phaser phaser;
    OutputStage output;

private:
    int roomMode = 0;
};
} // namespace kv

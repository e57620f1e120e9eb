#pragma once
// The effects chain after the voice sum, in its fixed order: chorus, cross-fed echo,
// room (cave network always running, cave or diffuse return), phaser, output low and
// high cuts, saturating output gain, stereo width, DC blocker and the final clamp.
//
// Audio thread only. Every delay line is sized in `prepare`; `process` never
// allocates. Before the first `prepare` the lines are empty: the chorus, echo and
// room are skipped and only the phaser and output stage run.

#include "refengine/Chorus.h"
#include "refengine/Echo.h"
#include "refengine/ModFrame.h"
#include "refengine/OutputStage.h"
#include "refengine/ReferenceParams.h"
#include "refengine/Phaser.h"
#include "refengine/Room.h"

namespace kvref
{
class Effects
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // Runs the chain in place on one stereo sample. `gainSmooth` is the smoothed output
    // gain; `widthSmooth` is moved toward `stereoWidth` by `widthCoeff` at the width stage.
    void process (float& left, float& right, const Params& p, const ModFrame& frame, double tempo,
                  float gainSmooth, float& widthSmooth, float widthCoeff) noexcept;

    Chorus chorus;
    Echo echo;
    CaveNetwork cave;
    DiffuseNetwork diffuse;
    Phaser phaser;
    OutputStage output;
};
} // namespace kvref

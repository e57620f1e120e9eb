// The Melody Lab scheduler: once per sample while MELODY ON plays, before the engine
// renders that sample. It finds the step under the melody clock, starts it once on
// channel 16 and releases it at its end unless it ties into the next step.
// Audio thread only; arithmetic on the audio copy of the phrase, nothing else.

#include "melody/MelodyPlayback.h"
#include "shell/PluginProcessor.h"

#include <algorithm>
#include <cmath>

void KelvaneProcessor::renderMelodyStep() noexcept
{
    const int length = audioMelody.length;
    const double e = kv::melodyRateFactor (melodyArp);

    const double loopLength = 0.25 * length * e;
    const double loop = std::floor (melodyBeat / loopLength);
    const double pos = melodyBeat - loop * loopLength;

    // A step counts as begun a hair before its boundary, so a boundary that falls on a
    // sample is not lost to rounding in the clock; an odd step waits for its swing.
    const double x = pos / e + 1.0e-8;
    int i = std::clamp ((int) std::floor (4.0 * x), 0, length - 1);
    if (i % 2 != 0 && 0.25 * i + audioMelody.swing * 0.0025 > x)
        --i;

    if (i != currentStepIndex)
    {
        currentStep = kv::melodyPlaybackStep (audioMelody, melodyArp, i);
        currentStepIndex = i;
    }
    const auto& p = currentStep;
    const int64_t absoluteStep = (int64_t) length * (int64_t) loop + i;

    if (absoluteStep != lastMelodyStep)
    {
        const bool legato = tieOpen && ! melodySilent;
        engine.generatedChord (p.notes, p.count, (float) p.velocity / 127.0f, legato, p.accent ? 1.0f : 0.0f);
        tieOpen = p.tie;
        melodySilent = p.count == 0;
        lastMelodyStep = absoluteStep;
        displayStep = i;
        if (p.count == 0)
            return;
    }
    else if (melodySilent)
    {
        return;
    }

    if (! tieOpen && pos + 1.0e-8 >= p.end)
    {
        engine.generatedChord (p.notes, 0, 0.0f, false, 0.0f);
        melodySilent = true;
    }
}

#include "Engine.h"

#include <algorithm>
#include <cmath>

namespace kv
{
void Engine::updateEngineCoefficients() noexcept {}

void Engine::advanceFamilyFade() noexcept {}

// Placeholder voice until the oscillators and filters land: a sine at the note's
// pitch through a linear attack / decay / sustain / release envelope.
void Engine::renderVoice (Voice& v, const ModFrame&, float& sumL, float& sumR) noexcept
{
    auto& env = v.ampEnv;
    const auto sr = (float) sampleRate;
    switch (env.stage)
    {
        case Envelope::attack:
            env.level += 1.0f / std::max (params.attack * sr, 1.0f);
            if (env.level >= 1.0f)
            {
                env.level = 1.0f;
                env.stage = Envelope::decay;
            }
            break;
        case Envelope::decay:
            env.level -= (1.0f - params.sustain) / std::max (params.decay * sr, 1.0f);
            if (env.level <= params.sustain)
            {
                env.level = params.sustain;
                env.stage = Envelope::sustain;
            }
            break;
        case Envelope::sustain:
            env.level = params.sustain;
            break;
        case Envelope::release:
            env.level -= env.releaseStep;
            if (--env.releaseSamples <= 0 || env.level <= 0.0f)
            {
                env.level = 0.0f;
                env.stage = Envelope::idle;
            }
            break;
        default:
            break;
    }

    if (v.controlCounter++ % controlInterval == 0)
    {
        v.frequency = 440.0 * std::pow (2.0, (v.pitch + pitchBend[v.channel - 1] - 69.0) / 12.0);
        v.osc1Step[0] = v.frequency / sampleRate;
    }
    v.osc1Phase[0] += v.osc1Step[0];
    v.osc1Phase[0] -= std::floor (v.osc1Phase[0]);
    const float s = (float) std::sin (6.283185307179586 * v.osc1Phase[0]) * env.level * v.velocity * 0.3f;
    sumL += s;
    sumR += s;
    if (env.stage == Envelope::idle)
        v = Voice {};
}
} // namespace kv

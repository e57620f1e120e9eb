#include "Effects.h"

#include <algorithm>

namespace kv
{
void Effects::prepare (double sampleRate)
{
    sr = sampleRate;
    reset();
}

void Effects::reset() noexcept {}

void Effects::process (float& left, float& right, const Params&, const ModFrame&, double, float gain, float) noexcept
{
    left = std::clamp (left * gain, -1.0f, 1.0f);
    right = std::clamp (right * gain, -1.0f, 1.0f);
}
} // namespace kv

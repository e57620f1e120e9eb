/*
 * Computes one rule's value for position k and applies a rule list to a sound, skipping rules
 * whose position mask lacks bit k.
 */
#include "sounds/SoundRule.h"

namespace kv
{
float Rule::valueAt (int k) const noexcept
{
    const float m = (float) k / 9.0f;
    switch (form)
    {
        case constant: return a;
        case alongM: return m * b + a;
        case alongK: return (float) k * b + a;
        case alongMod: return (float) (k % n) * b + a;
        case cycle: return (float) ((mul * k + add) % n + offset);
        case table: return values[k % n];
        case scaled: return values[k % n] * b;
    }
    return a;
}

void applyRules (const Rules& list, int k, Params& p) noexcept
{
    for (int i = 0; i < list.count; ++i)
    {
        const Rule& r = list.first[i];
        // Rules run in list order, so a fixedAt after a fixed rule for the same field acts as an
        // exception at its positions; k must be 0..9 to hit a mask bit.
        if ((r.positions >> k) & 1u)
            r.field.write (p, r.valueAt (k));
    }
}
} // namespace kv

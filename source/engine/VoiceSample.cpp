#include "engine/VoiceSample.h"

#include "engine/Drive.h"
#include "engine/FastMath.h"
#include "engine/OscillatorLanes.h"
#include "engine/Oscillators.h"
#include "engine/SpectralTable.h"
#include "engine/Tanh.h"
#include "engine/VoiceControl.h"
#include "engine/VoicePan.h"

#include <algorithm>
#include <cmath>

// Vectors only pass between always-inlined functions here (see engine/Lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv
{
void updateVoiceControl (VoiceBank& bank, int i, const VoiceFrame& f) noexcept
{
    control::VoiceControlGroup::run<1> (i, 1u, bank, f);
}

namespace
{
// The drive shapes side by side: the same operations as shapeDrive, lane by lane.
template <typename F> KV_LANE_INLINE F driveLanes (F y, int mode) noexcept
{
    switch (mode)
    {
        case (int) DriveShape::hard:
            return y < -1.0f ? F {} - 1.0f : (1.0f < y ? F {} + 1.0f : y);
        case (int) DriveShape::fold:
            for (int i = 0; i < (int) (sizeof (F) / sizeof (float)); ++i)
                lanes::set (y, i, shapeDrive (lanes::get (y, i), mode));
            return y;
        default:
            return tanhLanes (y);
    }
}

// Comb, drive and pan of the N voices from `base`; left[i] and right[i] receive voice i's
// share of the sums. Only the voices whose bit is set in `active` touch their comb rings.
struct FinishGroup
{
    template <int N>
    static KV_LANE_INLINE void run (int base, unsigned active, VoiceBank& bank, const VoiceFrame& f, const float* main, const float* side,
                                    const float* gain, float* left, float* right) noexcept
    {
        using Floats = typename lanes::Lanes<N>::Floats;
        using Ints = lanes::IntsFor<Floats>;
        using lanes::get;
        using lanes::load;
        constexpr int ringMask = Voice::combLength - 1;

        Floats y = load<Floats> (main + base);
        if (f.comb > 0.0f)
        {
            // Each voice's echo from its own ring (the rings lie one after another), the
            // positions formed side by side; the feedback is shaped side by side too. Idle
            // voices of the group put back the value they read, so their rings stay as
            // they are and every lane stores without a test.
            float* rings = bank.comb (base);
            auto& L = bank.lanes();
            const Ints ringStart = lanes::laneIndex<Ints>() * Voice::combLength;
            const Ints write = load<Ints> (&L.combWrite[base]);
            const Ints read = ((write - load<Ints> (&L.combDelay[base])) & ringMask) + ringStart;
            Floats z;
            for (int i = 0; i < N; ++i)
                lanes::set (z, i, rings[get (read, i)]);
            const auto on = lanes::activeLanes<Ints> (active);
            const Ints at = on ? write + ringStart : read;
            const Floats fed = on ? tanhLanes (0.62f * z + y) : z;
#pragma GCC unroll 8
            for (int i = 0; i < N; ++i)
                rings[get (at, i)] = get (fed, i);
            lanes::storeActive (&L.combWrite[base], (write + 1) & ringMask, active);
            y = y + f.comb * z;
        }
        y = driveLanes (y * f.driveGain, f.driveMode);

        // Pan; the side signal widens the unison copies.
        Floats l, r;
        panLanes (y, load<Floats> (side + base), load<Floats> (gain + base), f.panSum, l, r);
        lanes::store (left + base, l);
        lanes::store (right + base, r);
    }
};

} // namespace

void finishVoiceLanes (VoiceBank& bank, uint32_t active, const VoiceFrame& f, const float* main, const float* side, const float* gain,
                       float* left, float* right) noexcept
{
    lanes::runVoiceGroupsInOneCall<FinishGroup> (active, bank, f, main, side, gain, left, right);
}

void renderVoiceSample (VoiceBank& bank, int i, const VoiceFrame& f, uint32_t& randomState, float& sumL, float& sumR) noexcept
{
    renderOneVoice (bank, i, f, randomState, sumL, sumR);
}
} // namespace kv

#include "engine/OscillatorLanes.h"

#include "engine/Oscillators.h"
#include "engine/SpectralReader.h"
#include "engine/SpectralTable.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// Vectors only pass between always-inlined functions here (see engine/Lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kv
{
namespace
{
using lanes::toFloat;
using osc::advance;
using osc::centred;
using osc::classicShapeOfInverse;
using osc::sinCycles;
using osc::wrap;

// Whole part toward zero of float lanes, as int lanes (an int for one voice), and back.
template <typename F> KV_LANE_INLINE auto wholePart (F x) noexcept
{
    if constexpr (std::is_floating_point_v<F>)
        return (int) x;
    else
        return __builtin_convertvector(x, decltype (x < x));
}

template <typename F, typename I> KV_LANE_INLINE F toFloats (I x) noexcept
{
    if constexpr (std::is_floating_point_v<F>)
        return (F) x;
    else
        return __builtin_convertvector(x, F);
}

// All bits set in the lanes whose bit is set in `active`, none in the others (one voice:
// `active` itself, unused).
template <typename D> KV_LANE_INLINE auto laneMask (unsigned active) noexcept
{
    if constexpr (std::is_floating_point_v<D>)
        return active;
    else
    {
        // Formed in 32-bit lanes, which take half the registers and no 64-bit shifts, then
        // widened.
        using Floats = typename lanes::Lanes<sizeof (D) / sizeof (double)>::Floats;
        return __builtin_convertvector(lanes::activeLanes<Floats> (active), decltype (D {} < D {}));
    }
}

// The steps of the sounding lanes, zero for the others: an idle voice's phase (always
// within 0..1) then advances by nothing and is stored back as it was, so the phases need
// no select per store. One voice runs only when it sounds.
template <typename D, typename M> KV_LANE_INLINE D activeSteps (D step, M on) noexcept
{
    if constexpr (std::is_floating_point_v<D>)
        return step;
    else
        return (D) ((M) step & on);
}

// Phases back into the lane arrays a register at a time: GCC would otherwise pass a vector
// wider than a register through the stack on its way to memory.
template <typename D> KV_LANE_INLINE void storePhases (double* to, D phases) noexcept
{
    if constexpr (std::is_floating_point_v<D>)
        *to = phases;
    else
    {
        using Quad = lanes::Lanes<4>::Doubles;
        for (int i = 0; i < (int) (sizeof (D) / sizeof (double)); i += 4)
            lanes::store (to + i, Quad { phases[i], phases[i + 1], phases[i + 2], phases[i + 3] });
    }
}

template <int N, typename T> using LoopInput = std::conditional_t<(N > 1), const T, const T&>;

// What the oscillator 1 of every voice reads this sample, and whether oscillator 2 moves
// its phase: fixed per build of the kernel for the settings most sounds hold, so the copy
// loop tests nothing it need not; `anyBank` and `eitherFm` leave the choice to the inputs.
enum BankUse
{
    classicOnly,  // bank 0
    spectralOnly, // bank 1
    anyBank
};
enum FmUse
{
    noFm,
    withFm,
    eitherFm
};

// The N voices from `base`; only those whose bit is set in `active` keep their new state.
// Sixteen voices run as two groups of eight that share the set-up. `avx2`: built for
// AVX2, the phases rounded by instruction (osc::rounded); `gathered`: the spectral reads
// gathered (AVX2, a group). `copies` (1 or 3) is fixed per build of the kernel: a single
// copy then runs no copy loop, whose hoisted constants cost more than the copy.
template <int N, bool avx2, bool gathered, int copies, BankUse bankUse, FmUse fmUse>
KV_LANE_INLINE void renderGroups (VoiceLanes& L, int base, unsigned active, const OscillatorInputs& in, const float* noise, float* source,
                                  float* side) noexcept
{
    constexpr int width = std::min (N, lanes::maxLanes);
    using Doubles = typename lanes::Lanes<width>::Doubles;
    using Floats = typename lanes::Lanes<width>::Floats;
    using lanes::load;

    // A group holds the inputs read in the copy loop as values: a phase store could
    // otherwise change them as far as the compiler knows, and it would load them again
    // after each one. One voice, shorter of registers, reads them in place.
    LoopInput<N, bool> fmInput = in.fm;
    LoopInput<N, float> mix = in.mix, bank = in.bank, familyFade = in.familyFade;
    const bool fm = fmUse == eitherFm ? fmInput : fmUse == withFm;
    const bool spectral = bankUse == anyBank ? bank > 0.0f : bankUse == spectralOnly;
    const bool classic = bankUse == anyBank ? bank < 1.0f : bankUse == classicOnly;
    const bool needOsc2 = fm || mix != 0.0f; // osc 2 is silent otherwise
    // Oscillator 2 runs the morph backwards: a sine where oscillator 1 is a saw. Three
    // copies place the morph once for the copy loop; a single copy where it is read.
    const double morph = in.morph;
    const auto morphAt = [] (double x) {
        if constexpr (copies == 3)
            return osc::morphPoint (x);
        else
            return x;
    };
    const auto morph1 = morphAt (morph), morph2 = morphAt (1.0 - morph);
    const float fmCycles = (float) (4.0 * (double) in.fmAmount / osc::twoPi); // phase shift per unit of osc 2

    SpectralFrames current, previous; // previous only while a family change fades
    if (spectral)
    {
        const float q = in.position * 5.0f;
        const int frame0 = (int) q;
        const int frame1 = std::min (frame0, 4) + 1;
        current = spectralFrames (in.family, frame0, frame1, q - (float) frame0);
        if (in.familyFade < 1.0f)
            previous = spectralFrames (in.previousFamily, frame0, frame1, current.frac);
    }

    // Three copies: the outer ones reach the side signal at a quarter of their share, the
    // lower one inverted.
    constexpr float sideWeight[3] { -0.25f, 0.0f, 0.25f };
    constexpr float countF = (float) copies;
    for (int g = 0; g < N / width; ++g)
    {
        const int group = base + g * width;
        const auto on = laneMask<Doubles> (active >> (g * width));
        Floats mainSum {}, sideSum {};
        for (int j = 0; j < copies; ++j)
        {
            const Doubles p1 = load<Doubles> (&L.osc1Phase[j][group]);
            const Doubles p2 = load<Doubles> (&L.osc2Phase[j][group]);
            const Doubles t1 = load<Doubles> (&L.osc1Step[j][group]);
            const Doubles t2 = load<Doubles> (&L.osc2Step[j][group]);
            // The next phases first: the masked steps then need not stay live through the shapes.
            storePhases (&L.osc1Phase[j][group], advance<avx2> (p1, activeSteps (t1, on)));
            storePhases (&L.osc2Phase[j][group], advance<avx2> (p2, activeSteps (t2, on)));

            const Floats w = needOsc2 ? classicShapeOfInverse<avx2> (morph2, p2, load<Floats> (&L.osc2StepInverse[j][group])) : Floats {};
            // Oscillator 1's phase in float (-0.5..0.5, then moved by FM), read only by FM
            // and the spectral bank.
            const Floats phase1 = fm ? centred<avx2> (p1) + w * fmCycles : centred<avx2> (p1);

            Floats spectralValue {};
            if (spectral)
            {
                // Sample index and fraction side by side; only the table reads go voice by voice,
                // idle lanes too (their state is always a valid one), so the loop has no gaps.
                const Floats read = wrap<avx2> (phase1) * (float) SpectralTable::size;
                const auto whole = wholePart (read);
                const Floats fraction = read - toFloats<Floats> (whole);
                // A phase that rounds up to exactly 1 gives sample 1024 at fraction 0: sample 0,
                // where the mask puts it. The mask keeps any index within the table.
                auto index = whole & (SpectralTable::size - 1);
                const auto offset = spectralOffset (load<decltype (index)> (&L.bandLevel[j][group]), index);
                if constexpr (gathered)
                {
                    spectralValue = readSpectralGathered (current, offset, fraction);
                    if (familyFade < 1.0f)
                    {
                        const Floats before = readSpectralGathered (previous, offset, fraction);
                        spectralValue = before + (spectralValue - before) * familyFade;
                    }
                }
                else
                {
                    int offsets[width];
                    lanes::store (offsets, offset);
                    spectralValue = readSpectralLanes (current, offsets, fraction);
                    if (familyFade < 1.0f)
                    {
                        const Floats before = readSpectralLanes (previous, offsets, fraction);
                        spectralValue = before + (spectralValue - before) * familyFade;
                    }
                }
            }

            Floats classicValue {};
            if (classic)
                classicValue =
                    fm ? sinCycles<avx2> (phase1) : classicShapeOfInverse<avx2> (morph1, p1, load<Floats> (&L.osc1StepInverse[j][group]));

            Floats o;
            if (bankUse == spectralOnly || (bankUse == anyBank && bank >= 1.0f))
                o = spectralValue;
            else if (bankUse == classicOnly || bank == 0.0f)
                o = classicValue;
            else
                o = classicValue + (spectralValue - classicValue) * bank;

            if (! fm)
                o = o * (1.0f - mix) + w * mix;

            const Floats share = o / countF;
            mainSum += share;
            if constexpr (copies == 3)
                sideSum += sideWeight[j] * share;
        }

        const Doubles sub = load<Doubles> (&L.subPhase[group]);
        const Floats out = mainSum + osc::sinCentred (centred<avx2> (sub)) * in.sub + load<Floats> (noise + group) * in.noise;
        storePhases (&L.subPhase[group], advance<avx2> (sub, activeSteps (load<Doubles> (&L.subStep[group]), on)));
        lanes::store (source + group, out);
        lanes::store (side + group, sideSum);
    }
}

// The kernels are called through one table of pointers, chosen per sample from the
// inputs, with six arguments (the group's base voice and its bits in one): all in
// registers, so a sample whose voices form one group reaches its kernel by a jump.
using Kernel = void (*) (unsigned where, VoiceLanes& L, const OscillatorInputs& in, const float* noise, float* source,
                         float* side) noexcept;

KV_LANE_INLINE unsigned groupAt (int base, unsigned bits) noexcept
{
    return bits << 4 | (unsigned) base;
}

template <int N, int copies, BankUse bankUse, FmUse fmUse>
__attribute__ ((target ("avx2"))) void renderWithAvx2 (unsigned where, VoiceLanes& L, const OscillatorInputs& in, const float* noise,
                                                       float* source, float* side) noexcept
{
    // One voice reads the spectral bank voice by voice, as the portable path does; the
    // build for AVX2 still spares it register copies.
    renderGroups<N, true, (N > 1), copies, bankUse, fmUse> (L, (int) (where & 15u), where >> 4, in, noise, source, side);
}

// Without AVX2 a group of eight runs as fours: the compiler forms the selects of eight
// float lanes one lane at a time on SSE2, where four lanes fill a register.
template <int N, int copies, BankUse bankUse, FmUse fmUse>
void renderPortable (unsigned where, VoiceLanes& L, const OscillatorInputs& in, const float* noise, float* source, float* side) noexcept
{
    const int base = (int) (where & 15u);
    const unsigned bits = where >> 4;
    if constexpr (N <= 4)
        renderGroups<N, false, false, copies, bankUse, fmUse> (L, base, bits, in, noise, source, side);
    else
        for (int four = 0; four < N; four += 4)
            if (((bits >> four) & 15u) != 0)
                renderGroups<4, false, false, copies, bankUse, fmUse> (L, base + four, (bits >> four) & 15u, in, noise, source, side);
}

// The builds for AVX2 and the portable ones run the same arithmetic, operation for
// operation, one voice or a group.
struct Kernels
{
    Kernel one, four, eight, sixteen;
};

template <int copies, BankUse bankUse, FmUse fmUse, bool avx2> constexpr Kernels kernels()
{
    if constexpr (avx2)
        return { renderWithAvx2<1, copies, bankUse, fmUse>, renderWithAvx2<4, copies, bankUse, fmUse>,
                 renderWithAvx2<8, copies, bankUse, fmUse>, renderWithAvx2<16, copies, bankUse, fmUse> };
    else
        return { renderPortable<1, copies, bankUse, fmUse>, renderPortable<4, copies, bankUse, fmUse>,
                 renderPortable<8, copies, bankUse, fmUse>, renderPortable<16, copies, bankUse, fmUse> };
}

// By copies (1, 3), then by the bank and FM as kernelChoice gives them.
template <bool avx2>
constexpr Kernels kernelTable[2][5] {
    { kernels<1, classicOnly, noFm, avx2>(), kernels<1, classicOnly, withFm, avx2>(), kernels<1, spectralOnly, noFm, avx2>(),
      kernels<1, spectralOnly, withFm, avx2>(), kernels<1, anyBank, eitherFm, avx2>() },
    { kernels<3, classicOnly, noFm, avx2>(), kernels<3, classicOnly, withFm, avx2>(), kernels<3, spectralOnly, noFm, avx2>(),
      kernels<3, spectralOnly, withFm, avx2>(), kernels<3, anyBank, eitherFm, avx2>() },
};

// The bank lies between 0 and 1 only while it fades from one to the other.
inline int kernelChoice (const OscillatorInputs& in) noexcept
{
    if (in.bank == 0.0f)
        return in.fm ? 1 : 0;
    if (in.bank >= 1.0f)
        return in.fm ? 3 : 2;
    return 4;
}

// The kernel for the voices `bits` of the eight from `base`, in the groups
// lanes::forEachActiveGroup forms; written out so that each path ends in its call.
KV_LANE_INLINE void renderEight (const Kernels& k, int base, unsigned bits, VoiceLanes& L, const OscillatorInputs& in, const float* noise,
                                 float* source, float* side) noexcept
{
    if ((bits & (bits - 1)) == 0)
        k.one (groupAt (base + __builtin_ctz (bits), 1u), L, in, noise, source, side);
    else if ((bits & 0xf0u) == 0)
        k.four (groupAt (base, bits), L, in, noise, source, side);
    else if ((bits & 0x0fu) == 0)
        k.four (groupAt (base + 4, bits >> 4), L, in, noise, source, side);
    else
        k.eight (groupAt (base, bits), L, in, noise, source, side);
}

KV_LANE_INLINE const Kernels& kernelsFor (const OscillatorInputs& in) noexcept
{
    return (lanes::hasAvx2 ? kernelTable<true> : kernelTable<false>) [in.copies == 3 ? 1 : 0][kernelChoice (in)];
}

// Voices in both halves of the bank, not in all four fours: two calls. Out of line, so the
// common paths, which end in a single kernel call, need no frame of their own.
__attribute__ ((noinline)) void renderBothHalves (uint32_t active, VoiceLanes& L, const OscillatorInputs& in, const float* noise,
                                                  float* source, float* side) noexcept
{
    const Kernels& k = kernelsFor (in);
    renderEight (k, 0, active & 0xffu, L, in, noise, source, side);
    renderEight (k, 8, active >> 8, L, in, noise, source, side);
}
} // namespace

void renderOscillatorLanes (VoiceLanes& L, uint32_t active, const OscillatorInputs& in, const float* noise, float* source,
                            float* side) noexcept
{
    const Kernels& k = kernelsFor (in);
    if ((active & (active - 1)) == 0)
        return k.one (groupAt (__builtin_ctz (active), 1u), L, in, noise, source, side);
    const unsigned lower = active & 0xffu, upper = active >> 8;
    if (upper == 0)
        return renderEight (k, 0, lower, L, in, noise, source, side);
    if (lower == 0)
        return renderEight (k, 8, upper, L, in, noise, source, side);
    if ((lower & 0x0fu) != 0 && (lower & 0xf0u) != 0 && (upper & 0x0fu) != 0 && (upper & 0xf0u) != 0)
        return k.sixteen (groupAt (0, active), L, in, noise, source, side);
    renderBothHalves (active, L, in, noise, source, side);
}
} // namespace kv

#pragma once
// The small vocabulary the factory sounds are written in. A sound family is a constant
// list of rules; each rule sets one parameter from the sound's position k (0..9) in its
// category. All arithmetic is single precision in a fixed order, so every build gives
// the same bits:
//   m = k / 9 (float quotient);  a + b·m is (m × b) + a;  a + b·k is (k × b) + a;
//   a + b·(k mod n) is ((k mod n) × b) + a with the remainder made a float first.
// This code must be compiled without multiply-add contraction (see CMakeLists.txt).

#include "shell/Params.h"

#include <cstdint>
#include <initializer_list>

namespace kv
{
// One field of kv::Params, float or whole-number (choice index or count).
struct Field
{
    constexpr Field (float Params::*f) noexcept : real (f) {}
    constexpr Field (int Params::*f) noexcept : whole (f) {}

    void write (Params& p, float value) const noexcept
    {
        if (real != nullptr)
            p.*real = value;
        else
            p.*whole = (int) value;
    }

    float Params::*real = nullptr;
    int Params::*whole = nullptr;
};

// Positions k a rule applies to, one bit per position.
using Positions = std::uint16_t;
inline constexpr Positions everyPosition = 0x3ff;

constexpr Positions only (std::initializer_list<int> ks)
{
    Positions bits = 0;
    for (int k : ks)
        bits = (Positions) (bits | (1u << k));
    return bits;
}

inline constexpr Positions oddK = only ({ 1, 3, 5, 7, 9 });
inline constexpr Positions evenK = only ({ 0, 2, 4, 6, 8 });

using Ten = float[10];

struct Rule
{
    enum Form : std::uint8_t
    {
        constant,  // a
        alongM,    // a + b·m
        alongK,    // a + b·k
        alongMod,  // a + b·(k mod n)
        cycle,     // ((mul·k + add) mod n) + offset, a whole number
        table,     // table[k mod n]
        scaled,    // table[k mod n] × b
    };

    Field field;
    Form form;
    float a = 0.0f, b = 0.0f;
    int n = 10, mul = 1, add = 0, offset = 0;
    const float* values = nullptr;
    Positions positions = everyPosition;

    float valueAt (int k) const noexcept;
};

// The rule forms, named as they read.
constexpr Rule fixed (Field f, float v) { return { f, Rule::constant, v }; }
constexpr Rule fixedAt (Field f, Positions where, float v)
{
    Rule r { f, Rule::constant, v };
    r.positions = where;
    return r;
}
constexpr Rule lineM (Field f, float a, float b) { return { f, Rule::alongM, a, b }; }
constexpr Rule lineK (Field f, float a, float b) { return { f, Rule::alongK, a, b }; }
constexpr Rule lineMod (Field f, float a, float b, int n) { return { f, Rule::alongMod, a, b, n }; }
constexpr Rule cycleK (Field f, int n, int mul = 1, int add = 0, int offset = 0)
{
    return { f, Rule::cycle, 0.0f, 0.0f, n, mul, add, offset };
}
constexpr Rule byK (Field f, const Ten& t) { return { f, Rule::table, 0.0f, 0.0f, 10, 1, 0, 0, t }; }
constexpr Rule byKMod (Field f, const float* t, int n) { return { f, Rule::table, 0.0f, 0.0f, n, 1, 0, 0, t }; }
constexpr Rule byKScaled (Field f, const Ten& t, float scale) { return { f, Rule::scaled, 0.0f, scale, 10, 1, 0, 0, t }; }

// A constant list of rules, applied in order: later rules override earlier ones.
struct Rules
{
    const Rule* first = nullptr;
    int count = 0;
};

template <int N>
constexpr Rules rules (const Rule (&list)[N])
{
    return { list, N };
}

void applyRules (const Rules& list, int k, Params& p) noexcept;

// A few hand-set values on top of one sound.
struct Touch
{
    int preset; // bank index
    Rules values;
};
} // namespace kv

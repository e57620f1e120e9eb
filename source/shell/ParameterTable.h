#pragma once
// The 86 automatable parameters, defined once. A parameter's position in `specs`
// is its value index: the order of the host's parameter list, of `toValues`, of the
// processor's raw-value cache and of stored states. Never reorder or rename rows.

#include <array>
#include <string_view>

namespace kv
{
struct ParamSpec
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue; // choice rows: the default choice index
    float skew;
    const char* choices; // "a|b|c" for a choice parameter, "" for a float one
    int decimals;        // digits after the point in the value text (float rows)

    bool isChoice() const noexcept { return choices[0] != '\0'; }
};

inline constexpr int numParams = 86;

extern const std::array<ParamSpec, numParams> specs;

// Value index of a parameter id, or -1 when no row has that id.
int paramIndex (std::string_view id) noexcept;

// Well-known value indices used where code must single one parameter out.
namespace pidx
{
inline constexpr int unison = 20;
inline constexpr int arpOctaves = 25;
} // namespace pidx
} // namespace kv

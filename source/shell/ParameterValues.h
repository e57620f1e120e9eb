#pragma once
// A parameter value as the parameter itself holds it: a float. Readers that take a
// value from text (stored states, `--set`) check it here, after the conversion to
// float, so the ends of a range given in decimal ("0.001", "0.95") are accepted
// exactly when the parameter would hold them. Ranges are printed with the digits
// the float has ("25..18000", "0.001..4"). Any thread; no allocation in `accepts`.

#include "shell/ParameterTable.h"

#include <string>

namespace kv
{
// A number read as text, as the parameter's float; values beyond float's range become
// infinite (and so are refused) instead of an undefined conversion.
float toParameterFloat (double value) noexcept;

// Finite, within minimum..maximum, and whole for a choice.
bool accepts (const ParamSpec& spec, float value) noexcept;

// The shortest decimal text that reads back as exactly `value` ("0.001", "18000").
std::string shortestText (float value);

// "minimum..maximum" in shortest digits.
std::string rangeText (const ParamSpec& spec);

// The unit a float parameter's name ends with ("Hz", "s", "ms", "semitones",
// "octaves"); empty for choices and plain amounts.
std::string_view unitOf (const ParamSpec& spec) noexcept;
} // namespace kv

#pragma once
// Hand-set values of single factory sounds: the signature sounds, applied right after
// the recipes, and the adjustments the voice factory makes before its level pass.

#include "sounds/FactoryBank.h"

namespace kv
{
void applySignatures (FactoryBank& bank) noexcept;
void applyAdjustments (FactoryBank& bank) noexcept;
} // namespace kv

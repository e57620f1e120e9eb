#pragma once
// The first two stages of the factory bank: the per-category recipes, which derive
// ten related sounds from their position k, and the hand-set signature sounds.

#include "FactoryBank.h"

namespace kv
{
// Applies the recipe of a category (list position 0..23) for position k. The voiced
// categories have no recipe: their sounds stay at the defaults until the voice factory.
void applyRecipe (int category, int k, Params& p) noexcept;

// Hand-set values of a few individual sounds, on top of their recipes.
void applySignatures (FactoryBank& bank) noexcept;
} // namespace kv

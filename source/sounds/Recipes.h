#pragma once
// The first stage of the factory bank: per-category recipes, each deriving ten related
// sounds from their position k in the category.

#include "sounds/FactoryBank.h"

namespace kv
{
// Applies the recipe of a category (list position 0..23) for position k. The voiced
// categories have no recipe: their sounds stay at the defaults until the voice factory.
void applyRecipe (int category, int k, Params& p) noexcept;
} // namespace kv

#pragma once
// The frozen engine renders from the same parameter record as the live one.

#include "shell/Params.h"

namespace kvref
{
using kv::Params;
} // namespace kvref

#pragma once
// Counts heap allocations and mutex acquisitions made by the current thread while a
// probe is armed. The test binary replaces the global allocation functions (and, in
// builds without sanitizers, malloc and pthread_mutex_lock) to feed these counters.

#include <cstddef>

namespace probe
{
struct Counts
{
    size_t allocations = 0;
    size_t locks = 0;
};

void arm() noexcept;
Counts disarm() noexcept;
bool mallocIsCounted() noexcept; // false under sanitizers, which own malloc themselves
} // namespace probe

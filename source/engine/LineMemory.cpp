#include "engine/LineMemory.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kv
{
namespace
{
// Brings in the pages that lie wholly inside [first, first + bytes) and are not present
// yet; the partial pages at either end are written by the fill that follows anyway. Where
// the system cannot (a kernel older than 5.14), the fill faults them in as before.
void populate ([[maybe_unused]] void* first, [[maybe_unused]] size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = (uintptr_t) sysconf (_SC_PAGESIZE);
    const auto begin = ((uintptr_t) first + page - 1) / page * page;
    const auto end = ((uintptr_t) first + bytes) / page * page;
    if (end > begin)
        madvise ((void*) begin, end - begin, MADV_POPULATE_WRITE);
#endif
}
} // namespace

void LineMemory::assign (size_t newCount, float value)
{
    if (newCount != count)
    {
        floats.reset (new float[newCount]); // not yet written: no page of it touched
        count = newCount;
        populate (floats.get(), count * sizeof (float));
    }
    std::fill (begin(), end(), value);
}
} // namespace kv

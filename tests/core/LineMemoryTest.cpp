#include "engine/LineMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace
{
bool allEqual (kv::LineMemory& line, float value)
{
    return std::all_of (line.begin(), line.end(), [value] (float x) { return x == value; });
}
} // namespace

// A line taken again holds only the new value, whether its size moved (fresh memory,
// possibly heap another line let go) or stayed (the same memory, written before).
TEST (LineMemory, AssignLeavesOnlyTheNewValue)
{
    struct Step
    {
        size_t count;
        float value;
    };
    const Step steps[] = {
        { 3, 0.0f }, { 182400, 0.0f }, { 182400, 0.0f }, { 182400, 0.25f }, { 5000, 0.0f }, { 0, 0.0f }, { 16608, 0.0f }
    };
    kv::LineMemory line;
    for (const auto& step : steps)
    {
        line.assign (step.count, step.value);
        ASSERT_EQ (line.size(), step.count);
        EXPECT_TRUE (allEqual (line, step.value)) << step.count;
        std::fill (line.begin(), line.end(), -7.0f); // what the audio thread left there
    }
}

#if defined(__linux__)
// The audio thread must never fault a page of a line in: all of it is present once
// `assign` returns.
TEST (LineMemory, EveryPageIsPresentAfterAssign)
{
    kv::LineMemory line;
    line.assign (182400, 0.0f);
    const auto page = (uintptr_t) sysconf (_SC_PAGESIZE);
    const auto first = (uintptr_t) line.data() / page * page;
    const auto end = (uintptr_t) (line.data() + line.size());
    std::vector<unsigned char> present ((end - first + page - 1) / page);
    ASSERT_EQ (mincore ((void*) first, end - first, present.data()), 0);
    for (size_t i = 0; i < present.size(); ++i)
        EXPECT_TRUE (present[i] & 1) << "page " << i;
}
#endif

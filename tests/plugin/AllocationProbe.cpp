/*
 * Counts the heap allocations and mutex locks that the calling thread makes between arm and
 * disarm, by replacing the global operator new and delete family and, when the build does not
 * define __SANITIZE_ADDRESS__, malloc, calloc, realloc and pthread_mutex_lock. The counters are
 * thread_local, so work on other threads never shows in an armed thread's counts. A test calls
 * arm, runs the code under test, then takes the counts from disarm. Frees and deletes are never
 * counted.
 */
#include "AllocationProbe.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
 // Under the address sanitizer the malloc family is left alone, so mallocIsCounted reports false
 // and only operator new is counted.
 #define KELVANE_PROBE_MALLOC 0
#else
 #define KELVANE_PROBE_MALLOC 1
#endif

namespace probe
{
namespace
{
thread_local bool armed = false;
thread_local Counts counts;

void noteAllocation() noexcept
{
    if (armed)
        ++counts.allocations;
}
} // namespace

void arm() noexcept
{
    // Resetting here makes each arm and disarm window start from zero.
    counts = {};
    armed = true;
}

Counts disarm() noexcept
{
    armed = false;
    return counts;
}

bool mallocIsCounted() noexcept { return KELVANE_PROBE_MALLOC != 0; }

void noteLock() noexcept
{
    if (armed)
        ++counts.locks;
}
} // namespace probe

// ---- global allocation functions -------------------------------------------------

void* operator new (std::size_t size)
{
    probe::noteAllocation();
    // A zero-byte request asks malloc for one byte, so the call still gets a usable pointer
    // instead of a possible null that would throw bad_alloc.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// The array and nothrow array forms forward to the scalar ones, so each allocation is counted
// exactly once.
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    probe::noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

#if KELVANE_PROBE_MALLOC
extern "C"
{
// The C library's internal entry points reach the real allocator without calling back into these
// replacements.
extern void* __libc_malloc (size_t);
extern void* __libc_calloc (size_t, size_t);
extern void* __libc_realloc (void*, size_t);

void* malloc (size_t size)
{
    probe::noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    probe::noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size)
{
    probe::noteAllocation();
    return __libc_realloc (p, size);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // RTLD_NEXT finds the next definition after this one, the real lock. It is looked up once and
    // kept in a function-local static.
    static const auto real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    probe::noteLock();
    return real (mutex);
}
}
#endif

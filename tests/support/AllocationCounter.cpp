/*
 * Replaces operator new and delete and the C allocators so each allocation call counts one, then
 * hands the work to glibc's internal entry points. The count and an armed flag are thread_local:
 * only calls on a thread whose flag is set add to it, and a ScopedAllocationCounter sets the flag
 * on construction and clears it on destruction. The counter remembers the running count when made
 * and reports the difference; frees are never counted.
 */
#include "tests/support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// Both C++ and C allocations count: JUCE's HeapBlock, Array and MidiBuffer grow with
// malloc and realloc, not with operator new. The C functions are replaced in this
// program and hand the work to glibc's own allocator.
extern "C"
{
// glibc's own allocator functions; calling these instead of malloc keeps the replaced functions
// from calling themselves.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
}

namespace
{
thread_local bool armed = false;
// A running total that is never reset; each counter works from the difference.
thread_local std::size_t count = 0;

void countOne()
{
    if (armed)
        ++count;
}

void* allocate (std::size_t size)
{
    countOne();
    // A zero-byte request asks for one byte, so each new returns a distinct non-null pointer;
    // failure throws as operator new must.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countOne();
    if (auto* p = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

namespace testsupport
{
ScopedAllocationCounter::ScopedAllocationCounter() : startCount (count) { armed = true; }
ScopedAllocationCounter::~ScopedAllocationCounter() { armed = false; }
std::size_t ScopedAllocationCounter::allocations() const { return count - startCount; }
} // namespace testsupport

extern "C"
{
void* malloc (std::size_t size) noexcept { countOne(); return __libc_malloc (size); }
void* calloc (std::size_t n, std::size_t size) noexcept { countOne(); return __libc_calloc (n, size); }
// Each realloc counts as one, whether it grows, shrinks or moves the block.
void* realloc (void* p, std::size_t size) noexcept { countOne(); return __libc_realloc (p, size); }
void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept { countOne(); return __libc_memalign (alignment, size); }
void* memalign (std::size_t alignment, std::size_t size) noexcept { countOne(); return __libc_memalign (alignment, size); }

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    countOne();
    *result = __libc_memalign (alignment, size);
    // Returns ENOMEM when glibc gives no block, as posix_memalign reports failure by its result.
    return *result != nullptr ? 0 : ENOMEM;
}
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn the bad_alloc from allocate into a null result.
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

// Every block, from new or from the C functions, comes from glibc, so all deletes give it back
// through free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

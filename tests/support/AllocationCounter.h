#pragma once

#include <cstddef>

// Counts heap allocations (operator new and the C allocators) made by the current
// thread while a ScopedAllocationCounter is alive, so a test can prove that audio-thread
// code allocates nothing.
namespace testsupport
{
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t allocations() const;

private:
    std::size_t startCount;
};
} // namespace testsupport

#pragma once
// How much memory this process can still take without the system killing it.

#include <cstdint>

namespace rtl {

// The smaller of the system's available memory and the room left under this
// process's control-group limits, in bytes. When nothing can be read the
// answer is "plenty" (UINT64_MAX): the allocation itself is then the judge.
std::uint64_t availableMemory() noexcept;

// Lets tests stand in a figure for availableMemory(); 0 puts the real one back.
void setAvailableMemoryOverride(std::uint64_t bytes) noexcept;

}  // namespace rtl

#include <cstddef>
#include <new>

namespace rtl {

// Large blocks straight from the system, asking for huge pages: on a machine
// where each page fault is dear, touching a fresh block of a gigabyte costs
// seconds in 4 KiB pages and a fraction of that in 2 MiB ones. Small blocks,
// and every block in sanitizer builds, come from operator new as usual.
// allocateLarge raises std::bad_alloc when refused.
void *allocateLarge(std::size_t bytes);
void freeLarge(void *block, std::size_t bytes) noexcept;

template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() noexcept = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }

    template <typename U>
    bool operator==(const LargeAllocator<U> &) const noexcept { return true; }
};

}  // namespace rtl

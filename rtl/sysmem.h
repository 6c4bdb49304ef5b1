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
#include <type_traits>
#include <utility>

namespace rtl {

// Large blocks straight from the system, asking for huge pages: on a machine
// where each page fault is dear, touching a fresh block of a gigabyte costs
// seconds in 4 KiB pages and a fraction of that in 2 MiB ones. Small blocks,
// and every block in sanitizer builds, come from operator new as usual.
// allocateLarge raises std::bad_alloc when refused.
void *allocateLarge(std::size_t bytes);
// The same, every byte 0. A block straight from the system comes zeroed and is
// left untouched, so its pages cost nothing until written.
void *allocateLargeZeroed(std::size_t bytes);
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

// A fixed number of plain values in one large block; move-only.
template <typename T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    enum Fill { Uninitialized, Zeroed };

    LargeArray() noexcept = default;
    LargeArray(std::size_t n, Fill fill)
    {
        if (n == 0)
            return;
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        data_ = static_cast<T *>(fill == Zeroed ? allocateLargeZeroed(n * sizeof(T)) : allocateLarge(n * sizeof(T)));
        size_ = n;
    }
    LargeArray(LargeArray &&other) noexcept { swap(other); }
    LargeArray &operator=(LargeArray &&other) noexcept
    {
        LargeArray(std::move(other)).swap(*this);
        return *this;
    }
    ~LargeArray() { freeLarge(data_, size_ * sizeof(T)); }

    void swap(LargeArray &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    T *data() noexcept { return data_; }
    const T *data() const noexcept { return data_; }
    T &operator[](std::size_t i) noexcept { return data_[i]; }
    const T &operator[](std::size_t i) const noexcept { return data_[i]; }
    T *begin() noexcept { return data_; }
    T *end() noexcept { return data_ + size_; }
    const T *begin() const noexcept { return data_; }
    const T *end() const noexcept { return data_ + size_; }

private:
    T *data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace rtl

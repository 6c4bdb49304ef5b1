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

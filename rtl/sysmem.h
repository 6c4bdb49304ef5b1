#pragma once
// How much memory this process can still take without the system killing it.

#include <cstdint>

namespace rtl {

// The smaller of the system's available memory and the room left under this
// process's control-group limit, in bytes.
std::uint64_t availableMemory() noexcept;

}  // namespace rtl

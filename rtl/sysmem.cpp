#include "rtl/sysmem.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include <sys/mman.h>

namespace rtl {
namespace {

constexpr std::uint64_t kPlenty = std::numeric_limits<std::uint64_t>::max();

std::atomic<std::uint64_t> g_override{0};

// The first number in a one-line file such as memory.max; "max" and anything
// unreadable give nothing.
std::optional<std::uint64_t> readNumber(const std::string &path)
{
    std::ifstream in(path);
    std::string word;
    if (!(in >> word) || word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    try {
        return std::stoull(word);
    } catch (...) {
        return std::nullopt;
    }
}

std::uint64_t memAvailable()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    std::string unit;
    while (in >> key >> kb) {
        std::getline(in, unit);
        if (key == "MemAvailable:")
            return kb * 1024;
    }
    return kPlenty;
}

// Room left under one control group's limit, walking up to the root because a
// limit on any ancestor binds too. `limitFile` and `usageFile` are the names
// of the limit and usage files of the hierarchy (v2 or v1).
std::uint64_t roomUnder(const std::string &mount, std::string path, const char *limitFile,
                        const char *usageFile)
{
    std::uint64_t room = kPlenty;
    for (;;) {
        const std::string dir = mount + path;
        const auto limit = readNumber(dir + "/" + limitFile);
        const auto usage = readNumber(dir + "/" + usageFile);
        if (limit && usage)
            room = std::min(room, *limit > *usage ? *limit - *usage : 0);
        if (path.empty() || path == "/")
            break;
        const auto slash = path.find_last_of('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return room;
}

std::uint64_t cgroupRoom()
{
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    std::uint64_t room = kPlenty;
    while (std::getline(in, line)) {
        // "hierarchy-id:controllers:path"
        const auto a = line.find(':');
        const auto b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos)
            continue;
        const std::string controllers = line.substr(a + 1, b - a - 1);
        const std::string path = line.substr(b + 1);
        if (controllers.empty()) {  // unified hierarchy
            for (const char *mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
                room = std::min(room, roomUnder(mount, path, "memory.max", "memory.current"));
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            room = std::min(room, roomUnder("/sys/fs/cgroup/memory", path, "memory.limit_in_bytes",
                                            "memory.usage_in_bytes"));
        }
    }
    return room;
}

}  // namespace

std::uint64_t availableMemory() noexcept
{
    if (const std::uint64_t fixed = g_override.load(std::memory_order_relaxed))
        return fixed;
    try {
        return std::min(memAvailable(), cgroupRoom());
    } catch (...) {
        return kPlenty;
    }
}

void setAvailableMemoryOverride(std::uint64_t bytes) noexcept
{
    g_override.store(bytes, std::memory_order_relaxed);
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSystemBlocks = false;  // let the sanitizer see every block
#else
constexpr bool kSystemBlocks = true;
#endif
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this a block is not worth a mapping of its own; from one huge page on
// it pays when the block is read at random.
constexpr std::size_t kLargeBlock = kHugePage;

bool fromSystem(std::size_t bytes) noexcept { return kSystemBlocks && bytes >= kLargeBlock; }

// Whole huge pages, so that the block's start and end sit on their boundaries.
std::size_t mappedSize(std::size_t bytes) noexcept { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void *allocateLarge(std::size_t bytes)
{
    if (!fromSystem(bytes))
        return ::operator new(bytes);
    const std::size_t size = mappedSize(bytes);
    if (size < bytes || size + kHugePage < size)
        throw std::bad_alloc();
    // Map one huge page more than needed and trim, to start on a boundary.
    void *raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::size_t tail = start + size + kHugePage - (aligned + size))
        munmap(reinterpret_cast<void *>(aligned + size), tail);
    void *block = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);  // advice only: a refusal changes nothing
#endif
    return block;
}

void *allocateLargeZeroed(std::size_t bytes)
{
    if (!fromSystem(bytes)) {
        void *block = ::operator new(bytes);
        std::memset(block, 0, bytes);
        return block;
    }
    return allocateLarge(bytes);  // fresh anonymous pages read as zero
}

void freeLarge(void *block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (!fromSystem(bytes)) {
        ::operator delete(block);
        return;
    }
    munmap(block, mappedSize(bytes));
}

}  // namespace rtl

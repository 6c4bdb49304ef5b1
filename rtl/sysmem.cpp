#include "rtl/sysmem.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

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

}  // namespace rtl

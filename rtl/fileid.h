#pragma once
// Which file an open file is. One device and inode is one file, whatever
// names lead to it: symbolic and hard links, bind mounts.

#include <sys/types.h>

namespace rtl {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId &, const FileId &) = default;
};

}  // namespace rtl

#pragma once
// An advisory whole-file lock (flock) held while one action runs, so that
// two windows on one folder never see each other's half-done work.

#include "rtl/fileid.h"

namespace rtl {

class FileLock {
public:
    enum Kind { Shared, Exclusive };

    FileLock() noexcept = default;  // holds nothing
    // Locks the file open as fd, waiting while another process holds a lock
    // that conflicts. The lock belongs to the open file, not to fd: closing or
    // reopening the file does not end it, only this object's end does. A
    // file system that refuses locks leaves the file unlocked: no error.
    FileLock(int fd, Kind kind) noexcept;
    ~FileLock();
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool held() const noexcept { return fd_ >= 0; }

private:
    void release() noexcept;

    int fd_ = -1;         // our own descriptor of the locked open file
    bool listed_ = false; // the file is in this process's list of locked files
    FileId file_;         // which file, for that list
};

}  // namespace rtl

#pragma once
// An advisory whole-file lock (flock) held while one action runs, so that
// two windows on one folder never see each other's half-done work.

#include "rtl/fileid.h"

#include <chrono>
#include <functional>

namespace rtl {

class FileLock {
public:
    enum Kind { Shared, Exclusive };

    FileLock() noexcept = default;  // holds nothing
    // Locks the file open as fd (nothing when fd is negative). While another
    // process holds a lock that conflicts, it waits, asking again every few
    // milliseconds and calling the wait hook in between; when the wait
    // limit passes first it gives up with I/O error 32, a file in use; so
    // does, at once, a second lock on a file whose lock this process still
    // waits for. The lock belongs to the open file, not to fd: closing or
    // reopening the file does not end it, only this object's end does. A
    // file system that has no locks leaves the file unlocked, with no error;
    // any other refusal is an I/O error.
    FileLock(int fd, Kind kind);
    ~FileLock();
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Where a lock stands, in this object and on this process's list of
    // locked files alike: not on the list, waited for, or had.
    enum class State { None, Waiting, Held };

    bool held() const noexcept { return state_ == State::Held; }

private:
    void release() noexcept;

    int fd_ = -1;                // our own descriptor of the locked open file
    State state_ = State::None;
    FileId file_;                // which file, for that list
};

// Called on the waiting thread between two tries while a lock is waited
// for: the window keeps itself painted there. None by default.
void setLockWaitHook(std::function<void()> hook);

// How long a lock is waited for before the action gives up: 5 s, long
// enough for another window's Write or Load and short enough for the user.
// Tests set others; the previous limit is returned.
std::chrono::milliseconds setLockWaitLimit(std::chrono::milliseconds limit) noexcept;

}  // namespace rtl

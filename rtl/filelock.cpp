#include "rtl/filelock.h"

#include "rtl/syscalls.h"

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rtl {
namespace {

// The files this process holds locked. A second lock on one of them through
// another opening would wait for this process itself, for ever, so it is
// not taken: a file opened anew while a lock from its earlier opening lives
// (a record file rewritten twice under one lock). A typed file that is the
// text file under a second name no longer gets here: the conversion
// refuses it before locking.
struct HeldFiles {
    std::mutex mutex;
    std::vector<FileId> files;
};

HeldFiles &heldFiles()
{
    static HeldFiles held;
    return held;
}

}  // namespace

FileLock::FileLock(int fd, Kind kind) noexcept
{
    struct stat st {};
    if (fd < 0 || sys::fstat(fd, &st) != 0)
        return;
    const FileId file{st.st_dev, st.st_ino};
    HeldFiles &held = heldFiles();
    {
        const std::lock_guard guard(held.mutex);
        if (std::find(held.files.begin(), held.files.end(), file) != held.files.end())
            return;
        held.files.push_back(file);
    }
    listed_ = true;
    file_ = file;
    // A descriptor of our own on the same open file: the lock then lasts as
    // long as this object, whatever the file object does with its own.
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // No locks here (ENOLCK, EOPNOTSUPP ...): the action goes on without.
    if (fd_ < 0 || sys::flock(fd_, kind == Exclusive ? LOCK_EX : LOCK_SH) != 0)
        release();
}

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), listed_(std::exchange(other.listed_, false)),
      file_(other.file_)
{
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        listed_ = std::exchange(other.listed_, false);
        file_ = other.file_;
    }
    return *this;
}

void FileLock::release() noexcept
{
    if (!listed_)
        return;
    if (fd_ >= 0) {
        // Unlocked explicitly: the file object may still hold the open file.
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
    HeldFiles &held = heldFiles();
    const std::lock_guard guard(held.mutex);
    const auto at = std::find(held.files.begin(), held.files.end(), file_);
    if (at != held.files.end())
        held.files.erase(at);
    listed_ = false;
}

}  // namespace rtl

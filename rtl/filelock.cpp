#include "rtl/filelock.h"

#include "rtl/errors.h"
#include "rtl/fileio.h"
#include "rtl/syscalls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace rtl {
namespace {

using namespace std::chrono_literals;

// The files this process has locked or is waiting to lock, and how. A
// second lock on a file held already would wait for this process itself,
// so it is not taken where the lock held covers it: a file opened anew
// while a lock from its earlier opening lives (a record file rewritten
// twice under one lock). While a file's lock is still waited for, a second
// lock on it is refused at once: it covers nothing yet, and a second wait
// would be for this process's own wait. A file is listed once at most, by
// the one FileLock that waits for it or holds it; it becomes held in place,
// so that nothing can fail between the lock had and the list saying so. A
// typed file that is the text file under a second name no longer gets
// here: the conversion refuses it before locking.
struct Listed {
    FileId file;
    FileLock::Kind kind;
    FileLock::State state;
};

struct HeldFiles {
    std::mutex mutex;
    std::vector<Listed> files;
    std::function<void()> waitHook;
};

std::vector<Listed>::iterator findListed(HeldFiles &held, const FileId &file)
{
    return std::find_if(held.files.begin(), held.files.end(), [&](const Listed &l) { return l.file == file; });
}

HeldFiles &heldFiles()
{
    static HeldFiles held;
    return held;
}

std::atomic<std::chrono::milliseconds::rep> waitLimitMs{5000};

// Between two tries: short at first, so that a lock let go soon is taken
// soon, then no more often than the window needs to stay painted.
constexpr auto firstPause = 1ms;
constexpr auto longestPause = 50ms;

// flock's answers that mean the file system keeps no locks at all: going
// on unlocked is then right, as every program on that file system does.
// ENOLCK: an NFS mount without its lock service (or the kernel out of lock
// records, which no retry soon mends either); EOPNOTSUPP (ENOTSUP): a file
// system without flock. EINVAL is not among them: the requests here are
// always valid, so it tells of something unknown, and is an error.
bool noLocksHere(int err) noexcept { return err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP; }

}  // namespace

void setLockWaitHook(std::function<void()> hook)
{
    HeldFiles &held = heldFiles();
    const std::lock_guard guard(held.mutex);
    held.waitHook = std::move(hook);
}

std::chrono::milliseconds setLockWaitLimit(std::chrono::milliseconds limit) noexcept
{
    return std::chrono::milliseconds(waitLimitMs.exchange(limit.count()));
}

FileLock::FileLock(int fd, Kind kind)
{
    if (fd < 0)
        return;
    struct stat st {};
    if (sys::fstat(fd, &st) != 0)
        failErrno(false);
    const FileId file{st.st_dev, st.st_ino};
    HeldFiles &held = heldFiles();
    std::function<void()> hook;
    {
        const std::lock_guard guard(held.mutex);
        const auto at = findListed(held, file);
        if (at != held.files.end()) {
            if (at->state == State::Waiting)
                failIo(io::SharingViolation);
            // Our own shared lock does not let this process write: another
            // process may hold the file shared beside us, and it cannot be
            // made exclusive here without letting it go. Waiting would only
            // wait for ourselves.
            if (kind == Exclusive && at->kind == Shared)
                failIo(io::SharingViolation);
            return;  // covered by the lock this process holds
        }
        // Copied before the file is listed: a copy that throws leaves
        // nothing behind to refuse every later lock of the file.
        hook = held.waitHook;
        held.files.push_back({file, kind, State::Waiting});
    }
    state_ = State::Waiting;
    file_ = file;
    try {
        // A descriptor of our own on the same open file: the lock then lasts
        // as long as this object, whatever the file object does with its own.
        fd_ = sys::dupCloexec(fd);
        if (fd_ < 0)
            failErrno(false);
        const int operation = (kind == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs.load());
        auto pause = std::chrono::duration_cast<std::chrono::steady_clock::duration>(firstPause);
        // Never a waiting flock: the window must be able to paint meanwhile,
        // and a lock held for good must not stop it for good. The hook runs
        // at least once before giving up, however late this thread got to
        // its first try: a wait always shows itself.
        for (bool waited = false; sys::flock(fd_, operation) != 0; waited = true) {
            const int err = errno;
            if (noLocksHere(err)) {
                release();
                return;
            }
            if (err != EWOULDBLOCK)
                failIo(ioErrorCode(err, false));
            const auto now = std::chrono::steady_clock::now();
            if (waited && now >= deadline)
                failIo(io::SharingViolation);
            std::this_thread::sleep_for(std::clamp(deadline - now, decltype(pause)::zero(), pause));
            pause = std::min(2 * pause, std::chrono::duration_cast<std::chrono::steady_clock::duration>(longestPause));
            if (hook)
                hook();
        }
        // Had from here on: whatever follows, release() lets it go.
        state_ = State::Held;
        const std::lock_guard guard(held.mutex);
        if (const auto at = findListed(held, file); at != held.files.end())
            at->state = State::Held;
    } catch (...) {
        release();
        throw;
    }
}

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::None)), file_(other.file_)
{
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::None);
        file_ = other.file_;
    }
    return *this;
}

void FileLock::release() noexcept
{
    if (state_ == State::None)
        return;
    if (fd_ >= 0) {
        // Unlocked explicitly: the file object may still hold the open file.
        if (state_ == State::Held)
            sys::flock(fd_, LOCK_UN);
        sys::close(fd_);
        fd_ = -1;
    }
    state_ = State::None;
    HeldFiles &held = heldFiles();
    const std::lock_guard guard(held.mutex);
    if (const auto at = findListed(held, file_); at != held.files.end())
        held.files.erase(at);
}

}  // namespace rtl

#pragma once
// A lock on a person file through an opening of its own, as another program
// (a second window, a backup tool) holds it. The system's calls themselves,
// never the file layer's: those would come back into the tests' system-call
// seam, and rtl::FileLock would take a lock of this process on its list as
// covering this one. Letting go closes this opening only, and with it this
// lock and no other.

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class HeldElsewhere {
public:
    explicit HeldElsewhere(const char *name, int operation = LOCK_EX) : fd_(::open(name, O_RDONLY | O_CLOEXEC))
    {
        locked_ = fd_ >= 0 && ::flock(fd_, operation | LOCK_NB) == 0;
        if (!locked_)
            refusal_ = errno;
    }
    ~HeldElsewhere() { letGo(); }
    HeldElsewhere(const HeldElsewhere &) = delete;
    HeldElsewhere &operator=(const HeldElsewhere &) = delete;

    bool locked() const { return locked_; }
    // 0 when the lock was given, else the errno of the open or the flock
    // that refused it (EWOULDBLOCK: another opening holds a lock in the way).
    int refusal() const { return refusal_; }
    void letGo()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool locked_ = false;
    int refusal_ = 0;
};

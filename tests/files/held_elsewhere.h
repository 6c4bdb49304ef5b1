#pragma once
// A lock on a person file through an opening of its own, as another program
// (a second window, a backup tool) holds it.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class HeldElsewhere {
public:
    explicit HeldElsewhere(const char *name, int operation = LOCK_EX) : fd_(::open(name, O_RDONLY | O_CLOEXEC))
    {
        locked_ = fd_ >= 0 && ::flock(fd_, operation | LOCK_NB) == 0;
    }
    ~HeldElsewhere() { letGo(); }
    HeldElsewhere(const HeldElsewhere &) = delete;
    HeldElsewhere &operator=(const HeldElsewhere &) = delete;

    bool locked() const { return locked_; }
    void letGo()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool locked_ = false;
};

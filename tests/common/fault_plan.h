#pragma once
// Makes the file layer's system calls fail as a full or failing disk makes
// them fail: the nth call of one kind, and what that fault makes of the
// calls after it.

#include "rtl/syscalls.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

using rtl::sys::Call;

enum class Fault {
    Short,          // the call writes part of what it was given; the calls after it run
    ShortThenFull,  // the call writes part of what it was given, then the disk is full
    Full,           // ENOSPC from this call on
    Failing,        // EIO once: a device that failed this one call
};

// The system call's own name, for messages.
inline const char *callName(Call call)
{
    switch (call) {
    case Call::Open: return "open";
    case Call::Close: return "close";
    case Call::Read: return "read";
    case Call::Write: return "write";
    case Call::Seek: return "lseek";
    case Call::Stat: return "fstat";
    case Call::Truncate: return "ftruncate";
    case Call::Sync: return "fdatasync";
    case Call::Lock: return "flock";
    case Call::Dup: return "fcntl(F_DUPFD_CLOEXEC)";
    }
    return "?";
}

inline const char *name(Fault f)
{
    switch (f) {
    case Fault::Short: return "short write";
    case Fault::ShortThenFull: return "short write, then full";
    case Fault::Full: return "disk full";
    case Fault::Failing: return "EIO";
    }
    return "?";
}

// Lets every call run and notes each, in order.
class CallLog : public rtl::sys::Faults {
public:
    CallLog() { rtl::sys::setFaults(this); }
    ~CallLog() override { rtl::sys::setFaults(nullptr); }
    CallLog(const CallLog &) = delete;
    CallLog &operator=(const CallLog &) = delete;

    int before(Call call, std::size_t &) override
    {
        calls.push_back(call);
        return 0;
    }
    long count(Call call) const { return long(std::count(calls.begin(), calls.end(), call)); }

    std::vector<Call> calls;
};

// Fails the nth call of one kind, counted from 1, and what the fault makes
// of the calls after it.
class Plan : public rtl::sys::Faults {
public:
    Plan(Call call, int nth, Fault fault) : call_(call), nth_(nth), fault_(fault) { rtl::sys::setFaults(this); }
    ~Plan() override { rtl::sys::setFaults(nullptr); }
    Plan(const Plan &) = delete;
    Plan &operator=(const Plan &) = delete;

    // Also fail the first cut-back after the fault, once.
    void failCutBackOnce() { failCutBack_ = true; }
    // Also fail every truncate after the fault: no cut-back can be made.
    void failEveryCutBack() { failEveryCutBack_ = true; }

    int before(Call call, std::size_t &size) override
    {
        calls.push_back(call);
        if (call == Call::Truncate && fired_ && (failCutBack_ || failEveryCutBack_)) {
            failCutBack_ = false;
            return EIO;
        }
        if (call != call_)
            return 0;
        ++seen_;
        if (fired_)
            return fault_ == Fault::Failing || fault_ == Fault::Short ? 0 : ENOSPC;
        if (seen_ < nth_)
            return 0;
        fired_ = true;
        if ((fault_ == Fault::ShortThenFull || fault_ == Fault::Short) && call == Call::Write && size > 1) {
            size = std::min(size - 1, size / 2 + 7);  // rarely a whole record
            return 0;
        }
        return fault_ == Fault::Failing ? EIO : ENOSPC;
    }
    bool fired() const { return fired_; }

    std::vector<Call> calls;  // every call asked about, in order

private:
    Call call_;
    int nth_;
    Fault fault_;
    int seen_ = 0;
    bool fired_ = false;
    bool failCutBack_ = false;
    bool failEveryCutBack_ = false;
};

#pragma once
// Makes the file layer's system calls fail as a full or failing disk makes
// them fail: the nth call of one kind, and what that fault makes of the
// calls after it.

#include "rtl/syscalls.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

using rtl::sys::Call;

enum class Fault {
    ShortThenFull,  // the call writes part of what it was given, then the disk is full
    Full,           // ENOSPC from this call on
    Failing,        // EIO once: a device that failed this one call
};

inline const char *name(Fault f)
{
    switch (f) {
    case Fault::ShortThenFull: return "short write, then full";
    case Fault::Full: return "disk full";
    case Fault::Failing: return "EIO";
    }
    return "?";
}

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

    int before(Call call, std::size_t &size) override
    {
        if (call == Call::Truncate && fired_ && failCutBack_) {
            failCutBack_ = false;
            return EIO;
        }
        if (call != call_)
            return 0;
        ++seen_;
        if (fired_)
            return fault_ == Fault::Failing ? 0 : ENOSPC;
        if (seen_ < nth_)
            return 0;
        fired_ = true;
        if (fault_ == Fault::ShortThenFull && call == Call::Write && size > 1) {
            size = std::min(size - 1, size / 2 + 7);  // rarely a whole record
            return 0;
        }
        return fault_ == Fault::Failing ? EIO : ENOSPC;
    }
    bool fired() const { return fired_; }

private:
    Call call_;
    int nth_;
    Fault fault_;
    int seen_ = 0;
    bool fired_ = false;
    bool failCutBack_ = false;
};

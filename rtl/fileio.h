#pragma once
// The steps the text file and the record file share: opening, writing
// whole, cutting back and the I/O error codes of system errors. Internal to
// the runtime layer; every system call goes through rtl/syscalls.h.

#include "rtl/fileid.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace rtl {

// The I/O error code for an operating system error number. `writing` tells
// a failed write, where running out of space is "Disk full".
int ioErrorCode(int errnoValue, bool writing) noexcept;

[[noreturn]] void failIo(int code);
// The I/O error of errno as it stands.
[[noreturn]] void failErrno(bool writing);

// Opens without waiting: a FIFO would otherwise stop the program inside
// open until some other program opened its far end. Only regular files and
// devices are person files; a directory or a FIFO is refused at once.
// id, when given, receives which file was opened.
int openOrFail(const QString &name, int flags, FileId *id = nullptr);

// Writes everything or returns the errno that stopped it (0 on success);
// written tells how many bytes reached the file either way.
int writeAll(int fd, const void *data, std::size_t size, std::size_t *written = nullptr) noexcept;

// The file's length, or the I/O error of asking for it.
std::int64_t sizeOf(int fd);

// Sets the file's length; 0, or the errno of the refusal.
int truncateTo(int fd, std::int64_t length) noexcept;

// Takes back what a failed write added and puts the cut on the disk; false
// when the system refused to cut. Tried twice: what a failed cut leaves
// behind trips every later reader.
bool cutBack(int fd, std::int64_t length) noexcept;

// For destructors, which have nobody to tell of a failed close.
template <typename File>
void closeQuietly(File &file) noexcept
{
    try {
        file.close();
    } catch (...) {
    }
}

}  // namespace rtl

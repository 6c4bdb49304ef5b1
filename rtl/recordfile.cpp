#include "rtl/recordfile.h"

#include "rtl/errors.h"
#include "rtl/fileio.h"
#include "rtl/syscalls.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace rtl {

RecordFile::RecordFile(std::size_t recordSize)
    : recordSize_(recordSize),
      pendingLimit_(std::max<std::size_t>(1, 64 * 1024 / std::max<std::size_t>(recordSize, 1)) * recordSize)
{
}

RecordFile::~RecordFile() { closeQuietly(*this); }

void RecordFile::assign(const QString &fileName) { name_ = fileName; }

void RecordFile::open(int flags)
{
    close();
    fd_ = openOrFail(name_, flags);
    pending_.reserve(pendingLimit_);
}

void RecordFile::reset() { open(O_RDWR); }

FileLock RecordFile::rewrite(std::optional<FileId> source)
{
    // Opened before the old file is closed, and told apart by what it is
    // rather than by its name: the file checked is the file emptied.
    FileId opened;
    int fd;
    try {
        fd = openOrFail(name_, O_RDWR | O_CREAT, &opened);
    } catch (...) {
        close();  // a failed opening leaves no file open, as reset does
        throw;
    }
    if (source && opened == *source) {
        sys::close(fd);
        failIo(io::SharingViolation);
    }
    try {
        close();
    } catch (...) {
        sys::close(fd);
        throw;
    }
    fd_ = fd;
    pending_.reserve(pendingLimit_);
    // Emptied only once locked: nobody loading a record sees it half-made.
    // A lock not had in time leaves the old records, and the file closed,
    // as a failed opening does.
    FileLock locked;
    try {
        locked = FileLock(fd_, FileLock::Exclusive);
    } catch (...) {
        sys::close(fd_);
        fd_ = -1;
        throw;
    }
    const int err = truncateTo(fd_, 0);
    // EINVAL: a device, with nothing to empty.
    if (err != 0 && err != EINVAL) {
        sys::close(fd_);
        fd_ = -1;
        failIo(ioErrorCode(err, true));
    }
    return locked;
}

FileLock RecordFile::lock(FileLock::Kind kind) const { return FileLock(fd_, kind); }

void RecordFile::close()
{
    if (fd_ < 0)
        return;
    int code = 0;
    try {
        flush();
    } catch (const InOutError &e) {
        code = e.code();
    }
    // A file system that writes back late (NFS) tells of the failure here.
    if (sys::close(fd_) != 0 && errno != EINTR && code == 0)
        code = ioErrorCode(errno, true);
    fd_ = -1;
    if (code != 0)
        failIo(code);
}

void RecordFile::sync()
{
    requireOpen();
    flush();
    // EINVAL: a device that keeps nothing to sync.
    if (sys::fdatasync(fd_) != 0 && errno != EINVAL)
        failErrno(true);
}

void RecordFile::flush()
{
    if (fd_ < 0 || pending_.empty())
        return;
    // What could not be written is dropped: keeping it would only fail again.
    struct Drop {
        std::vector<unsigned char> &records;
        ~Drop() { records.clear(); }
    } drop{pending_};
    // ESPIPE: a device without positions, which has nothing to cut back.
    const off_t at = sys::lseek(fd_, 0, SEEK_CUR);
    if (at < 0 && errno != ESPIPE)
        failErrno(false);
    const std::int64_t before = at < 0 ? 0 : sizeOf(fd_);
    std::size_t written = 0;
    const int err = writeAll(fd_, pending_.data(), pending_.size(), &written);
    if (err == 0)
        return;
    // No torn record at the end: what this write added is cut back to its
    // last whole record. Bytes written over older ones cannot be taken back.
    const std::int64_t end = at + std::int64_t(written);
    const std::int64_t whole = std::max(before, at + std::int64_t(written / recordSize_ * recordSize_));
    if (at >= 0 && end > whole) {
        // A torn record left at the end is the graver news.
        if (!cutBack(fd_, whole))
            failIo(io::CutBackFailed);
        sys::lseek(fd_, off_t(whole), SEEK_SET);
    }
    failIo(ioErrorCode(err, true));
}

void RecordFile::requireOpen() const
{
    if (fd_ < 0)
        failIo(io::FileNotOpen);
}

void RecordFile::seek(std::int64_t record)
{
    requireOpen();
    flush();
    if (record < 0)
        failIo(ioErrorCode(EINVAL, false));
    if (sys::lseek(fd_, off_t(record) * off_t(recordSize_), SEEK_SET) < 0)
        failErrno(false);
}

void RecordFile::read(unsigned char *record)
{
    requireOpen();
    flush();
    std::size_t got = 0;
    while (got < recordSize_) {
        const ssize_t n = sys::read(fd_, record + got, recordSize_ - got);
        if (n < 0)
            failErrno(false);
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    if (got < recordSize_)
        failIo(io::ReadBeyondEof);
}

void RecordFile::write(const unsigned char *record)
{
    requireOpen();
    pending_.insert(pending_.end(), record, record + recordSize_);
    if (pending_.size() >= pendingLimit_)
        flush();
}

}  // namespace rtl

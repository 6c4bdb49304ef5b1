#include "rtl/textfile.h"

#include "rtl/cp1251.h"
#include "rtl/errors.h"
#include "rtl/strtoint.h"
#include "rtl/syscalls.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {
namespace {

// Codes of the runtime library for a file used in the wrong mode.
constexpr int FileNotOpenForInput = 104;
constexpr int FileNotOpenForOutput = 105;

constexpr int CtrlZ = 0x1A;

[[noreturn]] void fail(int code) { throw InOutError(code); }
[[noreturn]] void failErrno(bool writing) { fail(ioErrorCode(errno, writing)); }

// Opens without waiting: a FIFO would otherwise stop the program inside
// open until some other program opened its far end. Only regular files and
// devices are person files; a directory or a FIFO is refused at once.
int openOrFail(const QString &name, int flags)
{
    const QByteArray path = QFile::encodeName(name);
    const int fd = sys::open(path.constData(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        failErrno(false);
    struct stat st {};
    int err = 0;
    if (sys::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;  // opens for reading, but reads nothing
    else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        err = ENXIO;
    else if (!S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        err = errno;  // a device reads and writes as it always did, waiting
    if (err != 0) {
        sys::close(fd);
        fail(ioErrorCode(err, false));
    }
    return fd;
}

// Writes everything or returns the errno that stopped it (0 on success);
// written tells how many bytes reached the file either way.
int writeAll(int fd, const void *data, std::size_t size, std::size_t *written = nullptr) noexcept
{
    const char *p = static_cast<const char *>(data);
    std::size_t done = 0;
    int err = 0;
    while (done < size) {
        const ssize_t n = sys::write(fd, p + done, size - done);
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0) {
            err = ENOSPC;
            break;
        }
        done += std::size_t(n);
    }
    if (written)
        *written = done;
    return err;
}

// The file's length, or the I/O error of asking for it.
std::int64_t sizeOf(int fd)
{
    struct stat st {};
    if (sys::fstat(fd, &st) != 0)
        failErrno(false);
    return st.st_size;
}

// Sets the file's length; 0, or the errno of the refusal.
int truncateTo(int fd, std::int64_t length) noexcept
{
    return sys::ftruncate(fd, off_t(length)) == 0 ? 0 : errno;
}

// Takes back what a failed write added; false when the system refused.
// Tried twice: what a failed cut leaves behind trips every later reader.
bool cutBack(int fd, std::int64_t length) noexcept
{
    return truncateTo(fd, length) == 0 || truncateTo(fd, length) == 0;
}

}  // namespace

int ioErrorCode(int errnoValue, bool writing) noexcept
{
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
        return io::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return io::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return writing ? io::DiskFull : errnoValue;
    case EIO:
        return io::DeviceFault;
    default:
        return errnoValue;
    }
}

namespace {
// For destructors, which have nobody to tell of a failed close.
template <typename File>
void closeQuietly(File &file) noexcept
{
    try {
        file.close();
    } catch (...) {
    }
}
}  // namespace

// ---------------------------------------------------------------- TextFile

TextFile::~TextFile() { closeQuietly(*this); }

void TextFile::assign(const QString &fileName) { name_ = fileName; }

void TextFile::reset()
{
    close();
    fd_ = openOrFail(name_, O_RDONLY);
    buffer_.resize(bufferSize);
    mode_ = Mode::Reading;
    pos_ = end_ = 0;
    atEnd_ = false;
}

void TextFile::append()
{
    close();
    fd_ = openOrFail(name_, O_WRONLY | O_APPEND);
    buffer_.resize(bufferSize);
    mode_ = Mode::Appending;
    pos_ = end_ = 0;
    atEnd_ = false;
}

FileLock TextFile::lock(FileLock::Kind kind) const noexcept { return FileLock(fd_, kind); }

std::int64_t TextFile::size()
{
    if (mode_ == Mode::Closed)
        fail(io::FileNotOpen);
    return sizeOf(fd_);
}

void TextFile::sync()
{
    if (mode_ != Mode::Appending)
        return;
    writeOut();
    // EINVAL: a device that keeps nothing to sync.
    if (sys::fdatasync(fd_) != 0 && errno != EINVAL)
        failErrno(true);
}

bool TextFile::discardAfter(std::int64_t length) noexcept
{
    if (mode_ != Mode::Appending)
        return false;
    end_ = 0;
    return cutBack(fd_, length);
}

void TextFile::writeOut()
{
    if (end_ == 0)
        return;
    const int err = writeAll(fd_, buffer_.data(), end_);
    // What could not be written is dropped: keeping it would only fail again.
    end_ = 0;
    if (err != 0)
        fail(ioErrorCode(err, true));
}

void TextFile::close()
{
    if (mode_ == Mode::Closed)
        return;
    int code = 0;
    if (mode_ == Mode::Appending) {
        try {
            writeOut();
        } catch (const InOutError &e) {
            code = e.code();
        }
    }
    const bool writing = mode_ == Mode::Appending;
    if (sys::close(fd_) != 0 && errno != EINTR && writing && code == 0)
        code = ioErrorCode(errno, true);
    fd_ = -1;
    mode_ = Mode::Closed;
    pos_ = end_ = 0;
    atEnd_ = false;
    if (code != 0)
        fail(code);
}

void TextFile::flush()
{
    if (mode_ == Mode::Appending)
        writeOut();
}

void TextFile::failNotReading() const
{
    fail(mode_ == Mode::Closed ? io::FileNotOpen : FileNotOpenForInput);
}

bool TextFile::fill()
{
    if (atEnd_)
        return false;
    const ssize_t n = sys::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0)
        failErrno(false);
    pos_ = 0;
    end_ = std::size_t(n);
    if (n == 0)
        atEnd_ = true;
    return n > 0;
}

bool TextFile::eof()
{
    requireReading();
    const int c = peek();
    return c < 0 || c == CtrlZ;
}

std::size_t TextFile::readText(char *dest, std::size_t max)
{
    requireReading();
    std::size_t n = 0;
    while (n < max) {
        if (pos_ >= end_ && !fill())
            break;
        // Plain bytes straight from the buffer; the line's end stops it.
        const char *p = buffer_.data() + pos_;
        const std::size_t run = std::min(max - n, end_ - pos_);
        char *out = dest + n;
        std::size_t i = 0;
        for (; i < run; ++i) {
            const char c = p[i];
            if (c == '\n' || c == '\r' || c == CtrlZ)
                break;
            out[i] = c;
        }
        n += i;
        pos_ += i;
        if (i == run)
            continue;
        if (p[i] != '\r')
            break;  // LF or Ctrl-Z
        ++pos_;
        if (peek() == '\n')
            break;  // CR LF ends the line; skipLine takes the LF
        // a lone CR ends nothing and is left out
    }
    return n;
}

std::int32_t TextFile::readNumber()
{
    requireReading();
    int c;
    for (;;) {
        c = peek();
        // The number belongs to this line: an empty or blank line reads 0
        // instead of taking the next line's text as its number.
        if (c < 0 || c == CtrlZ || c == '\n')
            return 0;
        if (c > 0x20)
            break;
        ++pos_;
    }
    char token[32];
    std::size_t n = 0;
    while (n < sizeof token) {
        c = peek();
        if (c <= 0x20)  // the end of the file and Ctrl-Z included
            break;
        token[n++] = char(c);
        ++pos_;
    }
    const auto value = parseInt32(std::string_view(token, n));
    if (!value)
        fail(io::InvalidNumericInput);
    return *value;
}

void TextFile::skipLine()
{
    requireReading();
    // Most lines have been read up to their end already.
    if (pos_ < end_ && buffer_[pos_] == '\n') {
        ++pos_;
        return;
    }
    if (pos_ + 1 < end_ && buffer_[pos_] == '\r' && buffer_[pos_ + 1] == '\n') {
        pos_ += 2;
        return;
    }
    for (;;) {
        if (pos_ >= end_ && !fill())
            return;
        const char *begin = buffer_.data() + pos_;
        const std::size_t size = end_ - pos_;
        const void *lf = std::memchr(begin, '\n', size);
        const std::size_t lineEnd = lf ? std::size_t(static_cast<const char *>(lf) - begin) : size;
        if (const void *z = std::memchr(begin, CtrlZ, lineEnd)) {
            pos_ += std::size_t(static_cast<const char *>(z) - begin);
            return;  // the logical end of the file stays where it is
        }
        if (lf) {
            pos_ += lineEnd + 1;
            return;
        }
        pos_ = end_;
    }
}

void TextFile::writeLine(QStringView text)
{
    if (mode_ == Mode::Closed)
        fail(io::FileNotOpen);
    if (mode_ != Mode::Appending)
        fail(FileNotOpenForOutput);
    for (const QChar ch : text) {
        if (end_ == buffer_.size())
            writeOut();
        buffer_[end_++] = toCp1251(ch.unicode());
    }
    for (const char ch : {'\r', '\n'}) {
        if (end_ == buffer_.size())
            writeOut();
        buffer_[end_++] = ch;
    }
}

// -------------------------------------------------------------- RecordFile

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

FileLock RecordFile::rewrite()
{
    // Emptied only once locked: nobody loading a record sees it half-made.
    open(O_RDWR | O_CREAT);
    FileLock locked(fd_, FileLock::Exclusive);
    const int err = truncateTo(fd_, 0);
    // EINVAL: a device, with nothing to empty.
    if (err != 0 && err != EINVAL) {
        sys::close(fd_);
        fd_ = -1;
        fail(ioErrorCode(err, true));
    }
    return locked;
}

FileLock RecordFile::lock(FileLock::Kind kind) const noexcept { return FileLock(fd_, kind); }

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
    sys::close(fd_);
    fd_ = -1;
    if (code != 0)
        fail(code);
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
    if (at >= 0 && end > whole && cutBack(fd_, whole))
        sys::lseek(fd_, off_t(whole), SEEK_SET);
    fail(ioErrorCode(err, true));
}

void RecordFile::requireOpen() const
{
    if (fd_ < 0)
        fail(io::FileNotOpen);
}

void RecordFile::seek(std::int64_t record)
{
    requireOpen();
    flush();
    if (record < 0)
        fail(ioErrorCode(EINVAL, false));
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
        fail(io::ReadBeyondEof);
}

void RecordFile::write(const unsigned char *record)
{
    requireOpen();
    pending_.insert(pending_.end(), record, record + recordSize_);
    if (pending_.size() >= pendingLimit_)
        flush();
}

}  // namespace rtl

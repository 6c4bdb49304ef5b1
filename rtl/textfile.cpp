#include "rtl/textfile.h"

#include "rtl/cp1251.h"
#include "rtl/errors.h"
#include "rtl/fileio.h"
#include "rtl/strtoint.h"
#include "rtl/syscalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>

namespace rtl {
namespace {

// Codes of the runtime library for a file used in the wrong mode.
constexpr int FileNotOpenForInput = 104;
constexpr int FileNotOpenForOutput = 105;

constexpr int CtrlZ = 0x1A;

}  // namespace

TextFile::~TextFile() { closeQuietly(*this); }

void TextFile::assign(const QString &fileName) { name_ = fileName; }

void TextFile::reset()
{
    close();
    fd_ = openOrFail(name_, O_RDONLY, &id_);
    buffer_.resize(bufferSize);
    mode_ = Mode::Reading;
    pos_ = end_ = 0;
    atEnd_ = false;
}

void TextFile::append()
{
    close();
    fd_ = openOrFail(name_, O_WRONLY | O_APPEND, &id_);
    buffer_.resize(bufferSize);
    mode_ = Mode::Appending;
    pos_ = end_ = 0;
    atEnd_ = false;
}

FileLock TextFile::lock(FileLock::Kind kind) const { return FileLock(fd_, kind); }

std::int64_t TextFile::size()
{
    if (mode_ == Mode::Closed)
        failIo(io::FileNotOpen);
    return sizeOf(fd_);
}

FileId TextFile::id() const
{
    if (mode_ == Mode::Closed)
        failIo(io::FileNotOpen);
    return id_;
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
    // A write that failed before adding anything leaves nothing to take
    // back: a refused cut would then report a damage that is not there.
    struct stat st {};
    if (sys::fstat(fd_, &st) == 0 && st.st_size <= length)
        return true;
    return cutBack(fd_, length);
}

void TextFile::writeOut()
{
    if (end_ == 0)
        return;
    const int err = writeAll(fd_, buffer_.data(), end_);
    // What could not be written is dropped: keeping it would only fail again.
    end_ = 0;
    if (buffer_.size() > bufferSize) {  // grown for long lines kept together
        buffer_.resize(bufferSize);
        buffer_.shrink_to_fit();
    }
    if (err != 0)
        failIo(ioErrorCode(err, true));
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
        failIo(code);
}

void TextFile::flush()
{
    if (mode_ == Mode::Appending)
        writeOut();
}

void TextFile::failNotReading() const
{
    failIo(mode_ == Mode::Closed ? io::FileNotOpen : FileNotOpenForInput);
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
        failIo(io::InvalidNumericInput);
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

void TextFile::requireAppending() const
{
    if (mode_ == Mode::Closed)
        failIo(io::FileNotOpen);
    if (mode_ != Mode::Appending)
        failIo(FileNotOpenForOutput);
}

void TextFile::writeLine(QStringView text)
{
    requireAppending();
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

void TextFile::writeLines(std::span<const QString> lines)
{
    requireAppending();
    std::size_t size = 0;  // one byte a UTF-16 unit, as toCp1251 makes them
    for (const QString &line : lines)
        size += std::size_t(line.size()) + 2;
    if (end_ + size > buffer_.size()) {
        writeOut();  // the lines before these, on their own
        if (size > buffer_.size())
            buffer_.resize(size);
    }
    for (const QString &line : lines) {
        for (const QChar ch : line)
            buffer_[end_++] = toCp1251(ch.unicode());
        buffer_[end_++] = '\r';
        buffer_[end_++] = '\n';
    }
}

}  // namespace rtl

#include "rtl/fileio.h"

#include "rtl/errors.h"
#include "rtl/syscalls.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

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

void failIo(int code) { throw InOutError(code); }

void failErrno(bool writing) { failIo(ioErrorCode(errno, writing)); }

int openOrFail(const QString &name, int flags, FileId *id)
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
        failIo(ioErrorCode(err, false));
    }
    if (id)
        *id = FileId{st.st_dev, st.st_ino};
    return fd;
}

int writeAll(int fd, const void *data, std::size_t size, std::size_t *written) noexcept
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

std::int64_t sizeOf(int fd)
{
    struct stat st {};
    if (sys::fstat(fd, &st) != 0)
        failErrno(false);
    return st.st_size;
}

int truncateTo(int fd, std::int64_t length) noexcept
{
    return sys::ftruncate(fd, off_t(length)) == 0 ? 0 : errno;
}

bool cutBack(int fd, std::int64_t length) noexcept
{
    if (truncateTo(fd, length) != 0 && truncateTo(fd, length) != 0)
        return false;
    // Synced before the error is told: a power cut then cannot bring back
    // the part taken out. Only a failed write gets here, so a sync costs no
    // action that succeeds; its own failure changes nothing of the error.
    sys::fdatasync(fd);
    return true;
}

}  // namespace rtl

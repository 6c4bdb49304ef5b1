/*
 * Builds the runtime errors and their texts; a code without wording of its own is shown by number,
 * so 32 reads "I/O error 32".
 */
#include "rtl/errors.h"

namespace rtl {

// utf8_ is made from message_, since the parameter is already moved from; this needs message_ to
// be declared first in the class.
Error::Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

InOutError::InOutError(int code) : Error(ioErrorMessage(code)), code_(code) {}

InOutError::InOutError(int code, QString message) : Error(std::move(message)), code_(code) {}

OutOfMemory::OutOfMemory() : Error(QStringLiteral("Out of memory")) {}

RangeError::RangeError() : Error(QStringLiteral("Range check error")) {}

QString ioErrorMessage(int code)
{
    switch (code) {
    case io::FileNotFound: return QStringLiteral("The specified file was not found");
    case io::AccessDenied: return QStringLiteral("File access denied");
    case io::ReadBeyondEof: return QStringLiteral("Read beyond end of file");
    case io::DiskFull: return QStringLiteral("Disk full");
    case io::InvalidNumericInput: return QStringLiteral("Invalid numeric input");
    default: return QStringLiteral("I/O error %1").arg(code);
    }
}

}  // namespace rtl

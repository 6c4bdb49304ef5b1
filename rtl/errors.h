#pragma once
// Errors raised by the runtime layer and the person classes. Every window
// action runs inside one wrapper that shows message() in the error box.

#include <QString>
#include <QByteArray>
#include <exception>

namespace rtl {

class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString &message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;  // what() must outlive the call
};

// A text that is not an integer.
class ConvertError : public Error {
public:
    using Error::Error;
};

// A failed file step; code() is the I/O error code the user sees.
class InOutError : public Error {
public:
    explicit InOutError(int code);
    // With a message of its own, where the code's alone would mislead.
    InOutError(int code, QString message);
    int code() const noexcept { return code_; }

private:
    int code_;
};

class OutOfMemory : public Error {
public:
    OutOfMemory();
};

class RangeError : public Error {
public:
    RangeError();
};

// I/O error codes the user can meet.
namespace io {
constexpr int FileNotFound = 2;
constexpr int AccessDenied = 5;
constexpr int ReadBeyondEof = 100;
constexpr int DiskFull = 101;
constexpr int FileNotOpen = 103;
constexpr int InvalidNumericInput = 106;
// A device that failed a read or a write (EIO, whose own number is that of
// AccessDenied), under the number of the system the codes come from.
constexpr int DeviceFault = 1117;
// A file opened for reading that a second name of it would have emptied
// (f2.txt a link to f1.txt): the number that system gives a file in use by
// another opening.
// Also a lock that another program held past the wait limit.
constexpr int SharingViolation = 32;
// A failed write whose taking back failed too: the file ends with part of
// what was being written. That system's number for a damaged file.
constexpr int CutBackFailed = 1392;
}  // namespace io

// The message shown for an I/O error code.
QString ioErrorMessage(int code);

}  // namespace rtl

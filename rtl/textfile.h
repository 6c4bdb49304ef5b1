#pragma once
// A text file of Windows-1251 lines, read and appended through a buffer.
// Every failing step raises rtl::InOutError with its code.

#include "rtl/fileid.h"
#include "rtl/filelock.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rtl {

class TextFile {
public:
    enum class Mode { Closed, Reading, Appending };

    TextFile() = default;
    ~TextFile();  // flushes waiting lines, never raises
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    // Binds the name; touches no file.
    void assign(const QString &fileName);

    // Opens the existing file for reading from its start (closing it first).
    void reset();
    // Opens the existing file for writing at its end (closing it first);
    // a missing file is error 2, it is not created.
    void append();
    // Writes waiting lines and closes; a closed file stays closed. The file
    // is closed even when writing the lines fails.
    void close();
    // Writes waiting lines to the file; nothing to do unless appending.
    void flush();
    // Writes waiting lines and asks the system to put them on the disk
    // (fdatasync); a failure is an I/O error. Nothing to do unless appending.
    void sync();
    // Appending: drops the lines that wait and cuts the file back to length,
    // taking back what failed to be written whole, and syncs the cut. False
    // when the system refused to cut (or the file is not open for
    // appending); never raises.
    bool discardAfter(std::int64_t length) noexcept;

    // The open file's length in bytes; closed is 103.
    std::int64_t size();
    // Which file is open, as it was at the opening; closed is 103.
    FileId id() const;
    // Locks the open file for as long as the result is kept (nothing when
    // closed); see FileLock for the wait and its errors.
    FileLock lock(FileLock::Kind kind) const;

    Mode mode() const noexcept { return mode_; }
    bool isOpen() const noexcept { return mode_ != Mode::Closed; }

    // Reading. Ctrl-Z (0x1A) is the logical end of the file: nothing reads
    // or skips past it.
    bool eof();                                         // consumes nothing
    std::size_t readText(char *dest, std::size_t max);  // up to the line end, at most max bytes
    // Blanks and control bytes are skipped within the line only; a line
    // that ends first (or the end of the file) reads 0. 106 on a bad number.
    std::int32_t readNumber();
    void skipLine();  // up to and including the next LF

    // Appending: the text in Windows-1251, then CR LF.
    void writeLine(QStringView text);
    // Appending: each line as writeLine does, all of them kept together
    // however long they are, so that they reach the system in one write
    // (the system may take fewer bytes; the rest follows in further writes).
    void writeLines(std::span<const QString> lines);

private:
    static constexpr std::size_t bufferSize = 64 * 1024;

    void requireReading() const
    {
        if (mode_ != Mode::Reading)
            failNotReading();
    }
    [[noreturn]] void failNotReading() const;
    bool fill();  // false at the physical end of the file
    int peek()
    {
        if (pos_ < end_ || fill())
            return static_cast<unsigned char>(buffer_[pos_]);
        return -1;
    }
    void requireAppending() const;
    void writeOut();  // the waiting lines to the file

    QString name_;
    Mode mode_ = Mode::Closed;
    int fd_ = -1;
    FileId id_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;  // reading: next byte; appending: unused
    std::size_t end_ = 0;  // reading: bytes in the buffer; appending: bytes waiting
    bool atEnd_ = false;
};

}  // namespace rtl

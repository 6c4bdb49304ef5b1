#pragma once
// A text file of Windows-1251 lines, read and appended through a buffer.
// Every failing step raises rtl::InOutError with its code.

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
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
    // Writes waiting lines and closes; a closed file stays closed.
    void close();
    // Writes waiting lines to the file.
    void flush();

    Mode mode() const noexcept { return mode_; }
    bool isOpen() const noexcept { return mode_ != Mode::Closed; }

    // Reading. Ctrl-Z (0x1A) is the logical end of the file.
    bool eof();                                       // consumes nothing
    std::size_t readText(char *dest, std::size_t max);  // up to the line end, at most max bytes
    std::int32_t readNumber();                        // blanks skipped within the line; 106 on a bad number
    void skipLine();                                  // up to and including the next LF

    // Appending: the text in Windows-1251, then CR LF.
    void writeLine(QStringView text);

private:
    // implementation detail left to the file layer
    QString name_;
    Mode mode_ = Mode::Closed;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

// A file of fixed-size records, opened for reading and writing.
class RecordFile {
public:
    explicit RecordFile(std::size_t recordSize);
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    void assign(const QString &fileName);
    // Opens the existing file at record 0 (closing it first); not created.
    void reset();
    // Creates or empties the file, position record 0 (closing it first).
    void rewrite();
    void close();
    void flush();
    // Moves to a record boundary.
    void seek(std::int64_t record);

    bool isOpen() const noexcept { return fd_ >= 0; }
    std::size_t recordSize() const noexcept { return recordSize_; }

    // One record at the position; fewer bytes left is error 100, closed is 103.
    void read(unsigned char *record);
    void write(const unsigned char *record);

private:
    QString name_;
    std::size_t recordSize_;
    int fd_ = -1;
};

}  // namespace rtl

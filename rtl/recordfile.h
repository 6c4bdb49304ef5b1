#pragma once
// A file of fixed-size records. Every failing step raises rtl::InOutError
// with its code.

#include "rtl/fileid.h"
#include "rtl/filelock.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace rtl {

// A file of fixed-size records, opened for reading and writing. Records
// written wait in a buffer; reading, seeking, flushing and closing write them.
class RecordFile {
public:
    explicit RecordFile(std::size_t recordSize);
    ~RecordFile();  // writes waiting records, never raises
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    void assign(const QString &fileName);
    // Opens the existing file at record 0 (closing it first); not created.
    void reset();
    // Creates or empties the file, position record 0 (closing it first).
    // The file is locked for writing before it is emptied, and the lock is
    // handed back: nobody waiting for it sees the file half made. When the
    // name leads to source, the file the records are made from (a link to
    // it, a bind mount), that file would be emptied: nothing is written,
    // this file stays as it was, open or closed, and the error is 32. A
    // lock that another program holds past the wait limit is error 32 too,
    // with the old records kept and this file closed.
    [[nodiscard]] FileLock rewrite(std::optional<FileId> source = std::nullopt);
    // Writes waiting records and closes; closed even when writing or the
    // close itself fails, which is an I/O error.
    void close();
    // Writes waiting records; a record that cannot be written whole is 101
    // on a full disk. A failed write that made the file longer leaves it
    // ending with the last record written whole, synced; when that cut
    // fails too, the error is 1392 (the file ends with a torn record).
    void flush();
    // Writes waiting records and asks the system to put the file on the
    // disk (fdatasync); a failure is an I/O error. Closed is 103.
    void sync();
    // Moves to a record boundary.
    void seek(std::int64_t record);

    bool isOpen() const noexcept { return fd_ >= 0; }
    std::size_t recordSize() const noexcept { return recordSize_; }
    FileLock lock(FileLock::Kind kind) const;  // see TextFile::lock

    // One record at the position; fewer bytes left is error 100 (the position
    // still moves by the bytes read), closed is 103.
    void read(unsigned char *record);
    void write(const unsigned char *record);

private:
    void requireOpen() const;
    void open(int flags);

    QString name_;
    std::size_t recordSize_;
    int fd_ = -1;
    std::vector<unsigned char> pending_;  // records not yet in the file
    std::size_t pendingLimit_;
};

}  // namespace rtl

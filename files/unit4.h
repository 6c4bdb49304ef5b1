#pragma once
// The record of the typed person file and the conversion into it.

#include "rtl/recordfile.h"
#include "rtl/shortstring.h"
#include "rtl/textfile.h"

#include <QString>
#include <array>
#include <cstdint>

struct Tzapis {
    static constexpr std::size_t size = 108;
    using Bytes = std::array<unsigned char, size>;

    rtl::ShortString<30> famil;
    rtl::ShortString<30> name;
    rtl::ShortString<30> znak;
    std::int32_t god = 0;
    std::int32_t mesac = 0;
    std::int32_t date = 0;

    // Little-endian, byte by byte; zeros wherever a byte carries no meaning.
    Bytes toBytes() const noexcept;
    // A length byte above 30 reads as 30.
    static Tzapis fromBytes(const Bytes &bytes) noexcept;
};

// The file actions. Each holds the locks it needs while it runs, so that
// another program doing the same on the same files waits for it: a person
// is appended alone, a conversion reads no person half written and rebuilds
// the typed file while nobody else converts or reads a record from it. A
// lock still held elsewhere at the wait limit (rtl/filelock.h) is error 32
// before anything is written; a file opened for the action is then closed.

// Appends one person, its six lines, to the text file, opened anew for
// appending. The person is in the file whole and on the disk when this
// returns; when any step fails the file is cut back to where it ended, so
// no part of the person stays, and the error is raised. When the cut fails
// too, the error is 1392 instead: the file ends with part of the person;
// or, where only the sync failed, the sync's own error, its message saying
// that the person stands whole in the file.
void writePerson(rtl::TextFile &f1, const std::array<QString, 6> &lines);

// Rebuilds the whole typed file from the whole text file. When every person
// is written the typed file is on the disk and stands at record 0 again; a
// failure after both openings leaves both files open where it stopped,
// with every record written whole so far in the file (a torn last record
// that cannot be cut off is error 1392). A typed file whose name leads to the
// text file itself (a link) is error 32 before anything is emptied or
// written; the typed file stays open or closed, where it stood.
void create_tip_file(rtl::TextFile &f1, rtl::RecordFile &f2);

// Reads the next record from the typed file; f2 has records of Tzapis::size.
Tzapis readZapis(rtl::RecordFile &f2);

#include "files/unit4.h"

#include "rtl/errors.h"

#include <cstring>

namespace {

constexpr std::size_t famOffset = 0;
constexpr std::size_t nameOffset = 31;
constexpr std::size_t znakOffset = 62;
constexpr std::size_t godOffset = 96;
constexpr std::size_t mesacOffset = 100;
constexpr std::size_t dateOffset = 104;

void putText(Tzapis::Bytes &out, std::size_t at, const rtl::ShortString<30> &s) noexcept
{
    const std::size_t length = s.length < 30 ? s.length : 30;
    out[at] = static_cast<unsigned char>(length);
    std::memcpy(out.data() + at + 1, s.bytes, length);
}

void getText(const Tzapis::Bytes &in, std::size_t at, rtl::ShortString<30> &s) noexcept
{
    // A length above 30 would reach into the next field: take the 30 bytes.
    s.assignBytes(reinterpret_cast<const char *>(in.data() + at + 1), in[at] < 30 ? in[at] : 30);
}

void putInt(Tzapis::Bytes &out, std::size_t at, std::int32_t value) noexcept
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i)
        out[at + i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::int32_t getInt(const Tzapis::Bytes &in, std::size_t at) noexcept
{
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i)
        bits |= std::uint32_t(in[at + i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

void readTextField(rtl::TextFile &f1, rtl::ShortString<30> &s)
{
    s = {};
    s.length = static_cast<std::uint8_t>(f1.readText(s.bytes, 30));
    f1.skipLine();
}

std::int32_t readNumberField(rtl::TextFile &f1)
{
    const std::int32_t value = f1.readNumber();
    f1.skipLine();
    return value;
}

}  // namespace

Tzapis::Bytes Tzapis::toBytes() const noexcept
{
    Bytes out{};
    putText(out, famOffset, famil);
    putText(out, nameOffset, name);
    putText(out, znakOffset, znak);
    putInt(out, godOffset, god);
    putInt(out, mesacOffset, mesac);
    putInt(out, dateOffset, date);
    return out;
}

Tzapis Tzapis::fromBytes(const Bytes &bytes) noexcept
{
    Tzapis z;
    getText(bytes, famOffset, z.famil);
    getText(bytes, nameOffset, z.name);
    getText(bytes, znakOffset, z.znak);
    z.god = getInt(bytes, godOffset);
    z.mesac = getInt(bytes, mesacOffset);
    z.date = getInt(bytes, dateOffset);
    return z;
}

namespace {

const QString wholeButUnsynced =
    QStringLiteral("Человек записан в f1.txt целиком, но система не подтвердила, что он на диске. "
                   "Не записывайте его ещё раз");

// A text file just opened whose lock is not had counts as a failed opening:
// it is left closed, as a file that cannot be opened is.
rtl::FileLock lockOpened(rtl::TextFile &f1, rtl::FileLock::Kind kind)
{
    try {
        return f1.lock(kind);
    } catch (...) {
        try {
            f1.close();  // nothing written since the opening
        } catch (...) {
        }
        throw;
    }
}

}  // namespace

void writePerson(rtl::TextFile &f1, const std::array<QString, 6> &lines)
{
    f1.append();
    const rtl::FileLock appending = lockOpened(f1, rtl::FileLock::Exclusive);
    const std::int64_t before = f1.size();
    bool whole = false;  // every byte of the person reached the file
    try {
        // One write call for the whole person, however long: a program
        // killed before or after that call leaves it whole or not at all.
        f1.writeLines(lines);
        f1.flush();
        whole = true;
        f1.sync();
    } catch (const rtl::InOutError &e) {
        if (f1.discardAfter(before))
            throw;
        // Half a person would shift every later line the conversion reads;
        // one that stays is told, not the error that made it.
        if (!whole)
            throw rtl::InOutError(rtl::io::CutBackFailed);
        // Only the sync failed, and the person stays whole: an error alone
        // would have the user write it a second time.
        throw rtl::InOutError(e.code(), rtl::ioErrorMessage(e.code()) + QStringLiteral(".\n") + wholeButUnsynced);
    } catch (...) {
        if (!f1.discardAfter(before))
            throw rtl::InOutError(rtl::io::CutBackFailed);
        throw;
    }
}

void create_tip_file(rtl::TextFile &f1, rtl::RecordFile &f2)
{
    f1.reset();
    const rtl::FileLock reading = lockOpened(f1, rtl::FileLock::Shared);
    // f2.txt that leads to f1.txt is refused before it is emptied.
    const rtl::FileLock writing = f2.rewrite(f1.id());
    try {
        while (!f1.eof()) {
            Tzapis z;
            readTextField(f1, z.famil);
            readTextField(f1, z.name);
            readTextField(f1, z.znak);
            z.god = readNumberField(f1);
            z.mesac = readNumberField(f1);
            z.date = readNumberField(f1);
            const Tzapis::Bytes bytes = z.toBytes();
            f2.write(bytes.data());
        }
        // On the disk before the user is told it is done, as Write does.
        f2.sync();
        // The new records load from the first one on.
        f2.seek(0);
    } catch (...) {
        // The persons read completely before the failure belong in the file.
        // A failure to write them is the graver error and replaces this one.
        f2.flush();
        throw;
    }
}

Tzapis readZapis(rtl::RecordFile &f2)
{
    Q_ASSERT(f2.recordSize() == Tzapis::size);
    Tzapis::Bytes bytes;
    const rtl::FileLock reading = f2.lock(rtl::FileLock::Shared);
    f2.read(bytes.data());
    return Tzapis::fromBytes(bytes);
}

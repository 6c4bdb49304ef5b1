#pragma once
// Each file test runs in a fresh temporary working directory, since the
// files are looked up relative to the current directory at every opening.

#include "child.h"
#include "files/unit4.h"
#include "rtl/cp1251.h"
#include "rtl/errors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class WorkDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Both person files bound to their names, as the window binds them.
class PersonFiles : public WorkDir {
protected:
    void SetUp() override
    {
        WorkDir::SetUp();
        f1.assign("f1.txt");
        f2.assign("f2.txt");
    }

    rtl::TextFile f1;
    rtl::RecordFile f2{Tzapis::size};
};

// A person's six lines as Write to text file leaves them in the file.
inline QByteArray textOf(const std::array<QString, 6> &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += rtl::toCp1251(line) + "\r\n";
    return out;
}

// The record the conversion makes of a person's six lines (numbers in decimal).
inline Tzapis::Bytes recordOf(const std::array<QString, 6> &lines)
{
    Tzapis z;
    z.famil.assign(lines[0]);
    z.name.assign(lines[1]);
    z.znak.assign(lines[2]);
    z.god = lines[3].toInt();
    z.mesac = lines[4].toInt();
    z.date = lines[5].toInt();
    return z.toBytes();
}

// UTF-8 source text as the Windows-1251 bytes the files hold.
inline QByteArray cp(const char *utf8) { return rtl::toCp1251(QString::fromUtf8(utf8)); }

inline void writeBytes(const char *name, const QByteArray &bytes)
{
    QFile f(QString::fromLatin1(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readBytes(const char *name)
{
    QFile f(QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// The I/O error code that fn raises, or 0 when it raises none.
inline int ioCode(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const rtl::InOutError &e) {
        return e.code();
    }
    return 0;
}

// Runs fn where file permissions hold: as root (CI) in a child process that
// has become the user "nobody", otherwise directly. Returns fn's result.
inline int withoutPrivileges(const QString &dir, const std::function<int()> &fn)
{
    if (::geteuid() != 0)
        return fn();
    ::chmod(QFile::encodeName(dir).constData(), 0777);
    Child unprivileged("the child run as nobody", [&fn] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return 250;
        return fn();
    });
    const int status = unprivileged.wait();
    return status >= 0 && status < 128 ? status : 255;
}

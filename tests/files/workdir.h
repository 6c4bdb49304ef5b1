#pragma once
// Each file test runs in a fresh temporary working directory, since the
// files are looked up relative to the current directory at every opening.

#include "rtl/cp1251.h"
#include "rtl/errors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(250);
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

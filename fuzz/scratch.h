#pragma once
// The file targets work on f1.txt and f2.txt in a folder of their own.

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline void enterScratchDir()
{
    static QTemporaryDir dir;  // removed at exit
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        std::abort();
}

inline void writeWhole(const char *name, const std::uint8_t *data, std::size_t size)
{
    FILE *f = std::fopen(name, "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
}

// Arbitrary bytes as the person text file: the conversion either writes a
// whole number of records or stops with a clean I/O error.
#include "files/unit4.h"
#include "rtl/errors.h"

#include "scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    enterScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    writeWhole("f1.txt", data, size);
    rtl::TextFile f1;
    rtl::RecordFile f2(Tzapis::size);
    f1.assign(QStringLiteral("f1.txt"));
    f2.assign(QStringLiteral("f2.txt"));
    try {
        create_tip_file(f1, f2);
    } catch (const rtl::InOutError &e) {
        // The only fault the content alone can cause is a bad number.
        if (e.code() != rtl::io::InvalidNumericInput)
            std::abort();
    }
    f2.close();
    struct stat st {};
    if (::stat("f2.txt", &st) != 0 || st.st_size % std::int64_t(Tzapis::size) != 0)
        std::abort();
    // Six lines give at most one record; every byte at most one line.
    if (std::size_t(st.st_size) / Tzapis::size > size + 1)
        std::abort();

    // Whatever was written reads back as sane records.
    f2.reset();
    for (std::int64_t n = st.st_size / std::int64_t(Tzapis::size); n > 0; --n) {
        const Tzapis z = readZapis(f2);
        if (z.famil.length > 30 || z.name.length > 30 || z.znak.length > 30)
            std::abort();
    }
    return 0;
}

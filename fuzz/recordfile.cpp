// Arbitrary bytes as the typed person file: every whole record loads with
// texts of at most 30 bytes, then the end is a clean "Read beyond end of file".
#include "files/unit4.h"
#include "rtl/errors.h"

#include "scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    enterScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    writeWhole("f2.txt", data, size);

    rtl::RecordFile f2(Tzapis::size);
    f2.assign(QStringLiteral("f2.txt"));
    f2.reset();
    std::size_t loaded = 0;
    for (;;) {
        try {
            const Tzapis z = readZapis(f2);
            if (z.famil.length > 30 || z.name.length > 30 || z.znak.length > 30)
                std::abort();
            if (z.famil.toString().size() != z.famil.length)
                std::abort();
            ++loaded;
        } catch (const rtl::InOutError &e) {
            if (e.code() != rtl::io::ReadBeyondEof)
                std::abort();
            break;
        }
    }
    if (loaded != size / Tzapis::size)
        std::abort();
    // Past the end it stays at the end.
    try {
        readZapis(f2);
        std::abort();
    } catch (const rtl::InOutError &e) {
        if (e.code() != rtl::io::ReadBeyondEof)
            std::abort();
    }
    return 0;
}

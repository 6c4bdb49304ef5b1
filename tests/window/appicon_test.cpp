// The window's icon: every size compiled in, read without loading Qt's
// image-format plugins, which the first window needs none of.

#include "window/appicon.h"

#include <QFile>
#include <QList>
#include <QSize>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

bool imagePluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST(CompiledInIcon, EverySizeWithoutTheImagePlugins)
{
    if (imagePluginsLoaded())
        GTEST_SKIP() << "an earlier test in this process has loaded the image-format plugins";
    const QIcon icon = compiledInIcon();
    QList<QSize> sizes;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        sizes << QSize(side, side);
    QList<QSize> got = icon.availableSizes();
    std::sort(got.begin(), got.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(got, sizes);
    EXPECT_FALSE(imagePluginsLoaded());
}

}  // namespace

#include "window/appicon.h"

#include <QDirIterator>
#include <QImageReader>
#include <QPixmap>

QIcon compiledInIcon()
{
    QIcon icon;
    for (QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        // Told the format and kept from guessing it, the reader takes Qt's
        // own PNG reader and asks no plugin.
        QImageReader reader(it.next(), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

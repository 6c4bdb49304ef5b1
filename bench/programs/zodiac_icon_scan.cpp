// The program as it started before its icon was read without the plugin
// scan: the icon's pictures added by file name, which has Qt load every
// image-format plugin before the window shows. Kept to measure against.
#include "window/Unit2.h"
#include "window/dialogs.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.zodiac"));
    QIcon icon;
    for (QDirIterator it(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        icon.addFile(it.next());
    QApplication::setWindowIcon(icon);

    TForm2 Form2;
    Form2.show();
    return app.exec();
}

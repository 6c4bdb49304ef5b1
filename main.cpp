#include "window/Unit2.h"
#include "window/appicon.h"
#include "window/dialogs.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Captions both boxes; the window keeps its own caption.
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    // The menu entry's id: a Wayland desktop matches the window to its entry
    // by it (the app id); X11 desktops by StartupWMClass in the entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.zodiac"));
    // The menu's icon at every size it is installed in, compiled in.
    QApplication::setWindowIcon(compiledInIcon());

    TForm2 Form2;
    Form2.show();
    app.exec();
    // Nothing is saved and nothing asks; closing the window always ends well.
    return 0;
}

// zodiac-box TEXT
// The menu launcher's way to tell the user what went wrong before the
// program could start (its folder could not be made): the program's error
// box, with its title, icon and "OK", saying TEXT. Ends when it is closed.
#include "window/appicon.h"
#include "window/dialogs.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: zodiac-box TEXT\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    // The program's own title and menu entry, not this helper's.
    QApplication::setApplicationName(QStringLiteral("zodiac"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.zodiac"));
    QApplication::setWindowIcon(compiledInIcon());
    BoxDialogs().error(QString::fromLocal8Bit(argv[1]));
    return 0;
}

// The yardstick for the program's start-up: a bare Qt window of the same
// client area, shown, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(598, 779);
    window.show();
    return app.exec();
}

#include "window/Unit2.h"
#include "window/dialogs.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Captions both boxes; the window keeps its own caption.
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));

    TForm2 Form2;
    Form2.show();
    app.exec();
    // Nothing is saved and nothing asks; closing the window always ends well.
    return 0;
}

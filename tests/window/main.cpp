// The window tests need a QApplication before any widget exists.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}

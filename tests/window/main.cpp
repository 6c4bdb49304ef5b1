// The window tests need a QApplication before any widget exists. They run
// headless unless told otherwise, so that listing them needs no display.
// With ZODIAC_TEST_OWN_APPLICATIONS set, none is made: the test run makes
// its own (two_applications_test.cpp).
#include <QApplication>
#include <gmock/gmock.h>
#include <optional>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<QApplication> app;
    if (qEnvironmentVariableIsEmpty("ZODIAC_TEST_OWN_APPLICATIONS"))
        app.emplace(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}

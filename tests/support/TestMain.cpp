#include <QApplication>

#include <gmock/gmock.h>

// One QApplication for the whole test program, so QObjects, timers and offscreen widgets work.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}

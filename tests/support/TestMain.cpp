#include <QApplication>

#include <gmock/gmock.h>

#include <cstdio>

// One QApplication for the whole test program, so QObjects, timers and offscreen widgets work.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();

    // ctest reports a program as skipped when this line appears (SKIP_REGULAR_EXPRESSION in
    // tests/CMakeLists.txt). gtest's own skip lines cannot serve: ctest ranks a skip above a
    // failed exit, so a program with one failed and one skipped case would show as skipped.
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.skipped_test_count() > 0) {
        std::printf(
            "[  SKIPPED ] %d of %d cases skipped, none failed\n", unit.skipped_test_count(), unit.test_to_run_count());
    }
    return result;
}

#include "app/shell/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace stelvane {
namespace {

TEST(TerminationSignalsTest, AStormOfSignalsNeverBlocksTheHandlerAndStillArrives)
{
    TerminationSignals termination;
    QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);

    // Far more bytes than the socket holds: a blocking write would hang the handler, and with
    // it this thread, once the socket is full.
    for (int i = 0; i < 100'000; ++i) {
        ASSERT_EQ(std::raise(SIGHUP), 0);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested.count() > 0; }, 5000));
    EXPECT_EQ(requested.front().front().toInt(), SIGHUP);
}

} // namespace
} // namespace stelvane

/*
 * Checks value equality of connection states: a default-constructed state is the disconnected one,
 * and error states compare by message as well as by case.
 */
#include "app/model/AppConnectionState.h"

#include <gtest/gtest.h>

using namespace stelvane;

TEST(AppConnectionState, EqualityByCaseAndErrorMessage)
{
    EXPECT_EQ(AppConnectionState(), AppConnectionState::disconnected());
    EXPECT_EQ(AppConnectionState::ready(), AppConnectionState::ready());
    EXPECT_NE(AppConnectionState::monitoring(), AppConnectionState::warning());
    EXPECT_EQ(AppConnectionState::error(QStringLiteral("a")), AppConnectionState::error(QStringLiteral("a")));
    EXPECT_NE(AppConnectionState::error(QStringLiteral("a")), AppConnectionState::error(QStringLiteral("b")));
    // An empty message does not make an error equal to a state without one; the case still keeps
    // them apart.
    EXPECT_NE(AppConnectionState::error({}), AppConnectionState::disconnected());
    EXPECT_EQ(AppConnectionState::error(QStringLiteral("a")).errorMessage(), QStringLiteral("a"));
    EXPECT_TRUE(AppConnectionState::paused().errorMessage().isEmpty());
}

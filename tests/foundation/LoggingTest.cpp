/*
 * Checks that the listed logging categories let info messages through and hold debug ones back by
 * default.
 */
#include "app/foundation/Logging.h"

#include <gtest/gtest.h>

namespace stelvane {
namespace {

TEST(LoggingTest, EveryCategoryStartsAtInfo)
{
    // The list is kept by hand: a new category is covered only once added here.
    for (const QLoggingCategory* category :
        {&lcApp(), &lcHistory(), &lcPersistence(), &lcAccount(), &lcSync(), &lcNotifications(), &lcUpdates(),
            &lcMotion(), &lcAudio(), &lcSession(), &lcLifecycle(), &lcWidget(), &lcLoginItem()}) {
        SCOPED_TRACE(category->categoryName());
        EXPECT_FALSE(category->isDebugEnabled());
        EXPECT_TRUE(category->isInfoEnabled());
    }
}

} // namespace
} // namespace stelvane

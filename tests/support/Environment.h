#pragma once

#include <QByteArray>

#include <gtest/gtest.h>

namespace stelvane::test {

// Under CI a missing service is a failure; locally the test is skipped with the reason.
inline bool runningInCi()
{
    return qgetenv("CI") == "true";
}

} // namespace stelvane::test

#define STELVANE_REQUIRE_SERVICE(available, what)                                                                      \
    do {                                                                                                               \
        if (!(available)) {                                                                                            \
            if (::stelvane::test::runningInCi()) {                                                                     \
                FAIL() << (what) << " is not available (run the tests under scripts/test-env)";                        \
            }                                                                                                          \
            GTEST_SKIP() << (what) << " is not available; run under scripts/test-env";                                 \
        }                                                                                                              \
    } while (false)

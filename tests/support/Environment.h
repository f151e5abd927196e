#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace stelvane::test {

// The private folder scripts/test-env runs in; empty outside it.
inline QString testEnvironmentRoot()
{
    return qEnvironmentVariable("STELVANE_TEST_ENV");
}

// Under CI or scripts/test-env a missing service is a failure; elsewhere the test is skipped
// with the reason.
inline bool servicesRequired()
{
    return qgetenv("CI") == "true" || !testEnvironmentRoot().isEmpty();
}

} // namespace stelvane::test

#define STELVANE_REQUIRE_SERVICE(available, what)                                                                      \
    do {                                                                                                               \
        if (!(available)) {                                                                                            \
            if (::stelvane::test::servicesRequired()) {                                                                \
                FAIL() << (what) << " is not available (run the tests under scripts/test-env)";                        \
            }                                                                                                          \
            GTEST_SKIP() << (what) << " is not available; run under scripts/test-env";                                 \
        }                                                                                                              \
    } while (false)

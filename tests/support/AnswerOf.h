#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace stelvane::test {

// Makes an asynchronous call that answers through a callback on the main thread, and waits in
// the event loop for the answer: `call(context, reply)`. None when no answer came in time.
template <class T, class Call>
std::optional<T> answerOf(Call call, int timeoutMs = 10000)
{
    QObject context;
    std::optional<T> answer;
    call(&context, std::function<void(T)>([&](T value) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        answer = std::move(value);
    }));
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, timeoutMs)) {
        ADD_FAILURE() << "no answer within " << timeoutMs << " ms";
    }
    return answer;
}

} // namespace stelvane::test

/*
 * Appends Qt's log messages to the live capture through a message handler that is installed and
 * removed together with it.
 */
#include "tests/support/LogCapture.h"

#include <QtGlobal>

#include <algorithm>

namespace stelvane::test {

namespace {

LogCapture* activeCapture = nullptr;
QtMessageHandler previousHandler = nullptr;

} // namespace

LogCapture::LogCapture()
{
    activeCapture = this;
    previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        activeCapture->m_messages.append(message);
    });
}

LogCapture::~LogCapture()
{
    // The handler goes first: it dereferences activeCapture without a check, so the pointer is
    // cleared only afterwards.
    qInstallMessageHandler(previousHandler);
    activeCapture = nullptr;
}

bool LogCapture::contains(const QString& text) const
{
    return std::ranges::any_of(m_messages, [&text](const QString& message) { return message.contains(text); });
}

} // namespace stelvane::test

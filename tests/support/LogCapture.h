#pragma once

#include <QString>
#include <QStringList>

namespace stelvane::test {

// Collects the log messages written while it exists.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& messages() const { return m_messages; }
    bool contains(const QString& text) const;

private:
    QStringList m_messages;
};

} // namespace stelvane::test

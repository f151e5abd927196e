#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <optional>

namespace stelvane::test {

// Collects the messages logged while it exists, from any thread, in place of printing them.
// One capture at a time.
class LogCapture {
public:
    LogCapture()
    {
        active() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        active() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList messages() const
    {
        const std::lock_guard lock(m_lock);
        // A list of its own: one sharing the capture's would let a logging thread grow the
        // block in place once this copy lets go of it, which Qt's relaxed share count hides
        // from the thread sanitizer.
        return QStringList(m_messages.cbegin(), m_messages.cend());
    }
    // Only the messages of one logging category, by its name, and of one level when given.
    QStringList messagesIn(const QByteArray& category, std::optional<QtMsgType> type = std::nullopt) const
    {
        const std::lock_guard lock(m_lock);
        QStringList found;
        for (qsizetype i = 0; i < m_messages.size(); ++i) {
            if (m_categories[i] == category && (!type || m_types[i] == *type)) {
                found.append(m_messages[i]);
            }
        }
        return found;
    }
    bool contains(const QString& text) const
    {
        const QStringList all = messages();
        return std::ranges::any_of(all, [&text](const QString& message) { return message.contains(text); });
    }

private:
    static LogCapture*& active()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = active();
        const std::lock_guard lock(capture->m_lock);
        capture->m_messages.append(message);
        capture->m_types.append(type);
        capture->m_categories.append(QByteArray(context.category ? context.category : ""));
    }

    mutable std::mutex m_lock;
    QStringList m_messages;
    QList<QByteArray> m_categories;
    QList<QtMsgType> m_types;
    QtMessageHandler m_previous = nullptr;
};

} // namespace stelvane::test

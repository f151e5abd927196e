#pragma once

#include <QString>

#include <utility>

namespace stelvane {

// Whether the coach can work right now and what it is doing; only an error carries a
// message for the user. Lives in memory only. The default value is disconnected.
class AppConnectionState {
public:
    enum class Case { error, disconnected, ready, calibrating, monitoring, warning, paused };

    AppConnectionState() = default;

    static AppConnectionState error(const QString& message) { return AppConnectionState(Case::error, message); }
    static AppConnectionState disconnected() { return AppConnectionState(Case::disconnected); }
    static AppConnectionState ready() { return AppConnectionState(Case::ready); }
    static AppConnectionState calibrating() { return AppConnectionState(Case::calibrating); }
    static AppConnectionState monitoring() { return AppConnectionState(Case::monitoring); }
    static AppConnectionState warning() { return AppConnectionState(Case::warning); }
    static AppConnectionState paused() { return AppConnectionState(Case::paused); }

    Case kind() const { return m_case; }
    // Empty unless the case is error.
    const QString& errorMessage() const { return m_message; }

    // Same case, and for errors the same message.
    friend bool operator==(const AppConnectionState&, const AppConnectionState&) = default;

private:
    explicit AppConnectionState(Case kind, QString message = {})
        : m_case(kind)
        , m_message(std::move(message))
    {
    }

    Case m_case = Case::disconnected;
    QString m_message;
};

} // namespace stelvane

#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <optional>

namespace stelvane {

// Whether a tray host exists. Qt decides once per process, at the first tray call, whether a
// tray is available and never asks again, so nothing asks Qt (`askQt`) until a
// StatusNotifierWatcher owns its name on `bus`; Qt's answer is then kept. Without a bus or a
// watcher there is no host.
class TrayHostMonitor : public QObject {
    Q_OBJECT
public:
    using TrayAnswer = std::function<bool()>;

    static QString watcherName();

    TrayHostMonitor(const QDBusConnection& bus, TrayAnswer askQt, QObject* parent = nullptr);
    ~TrayHostMonitor() override;

    bool hasHost() const { return m_hasHost; }

Q_SIGNALS:
    void hasHostChanged(bool hasHost);

private:
    void setWatcherPresent(bool present);

    TrayAnswer m_askQt;
    std::optional<bool> m_qtAnswer;
    bool m_hasHost = false;
};

} // namespace stelvane

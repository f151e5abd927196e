/*
 * Combines two facts into hasHost: whether the watcher's D-Bus name has an owner, and Qt's own
 * answer about the tray. The first query and each later owner change both go through
 * setWatcherPresent, which holds the state.
 */
#include "app/shell/TrayHostMonitor.h"

#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace stelvane {

QString TrayHostMonitor::watcherName()
{
    return QStringLiteral("org.kde.StatusNotifierWatcher");
}

TrayHostMonitor::TrayHostMonitor(const QDBusConnection& bus, TrayAnswer askQt, QObject* parent)
    : QObject(parent)
    , m_askQt(std::move(askQt))
{
    if (!bus.isConnected() || !bus.interface()) {
        qCInfo(lcApp) << "No session bus, so no tray host";
        return;
    }
    // Watching starts before the query below, so an owner that appears between the two isn't
    // missed.
    auto* watcher = new QDBusServiceWatcher(watcherName(), bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // An empty new owner means the name was given up.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString&, const QString& newOwner) { setWatcherPresent(!newOwner.isEmpty()); });
    // The bus daemon answers this itself. A change that arrives later is newer than the answer.
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(watcherName());
    setWatcherPresent(registered.isValid() && registered.value());
}

TrayHostMonitor::~TrayHostMonitor() = default;

void TrayHostMonitor::setWatcherPresent(bool present)
{
    // Qt's answer is kept even when it is false. If the watcher leaves and returns, hasHost
    // follows it without a second question; a missing `askQt` counts as no.
    if (present && !m_qtAnswer) {
        m_qtAnswer = m_askQt && m_askQt();
        qCInfo(lcApp) << "Tray host watcher appeared; tray available:" << *m_qtAnswer;
    }
    if (assignIfChanged(m_hasHost, present && m_qtAnswer.value_or(false))) {
        Q_EMIT hasHostChanged(m_hasHost);
    }
}

} // namespace stelvane

#pragma once

#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>

namespace stelvane::test {

// The watcher's bus object. Lives on the watcher's thread; every call it serves arrives there.
class StatusNotifierWatcherObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    struct Registration {
        // The argument of the call.
        QString service;
        // The unique name of the connection that made it.
        QString sender;
    };

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const;
    QList<Registration> registrations() const;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QList<Registration> m_registrations;
};

// A StatusNotifierWatcher for the private session bus, which also says a host is there: it
// owns org.kde.StatusNotifierWatcher and records each item that registers. Qt reads its
// properties with blocking calls from its GUI thread, so the watcher runs on a thread of its
// own with a bus connection of its own, and registers its object from inside that thread.
class TestStatusNotifierWatcher final {
public:
    using Registration = StatusNotifierWatcherObject::Registration;

    // Connects under `connectionName` and takes the watcher's name; see isRegistered().
    explicit TestStatusNotifierWatcher(const QString& connectionName);
    // Gives the name up and ends the thread.
    ~TestStatusNotifierWatcher();

    TestStatusNotifierWatcher(const TestStatusNotifierWatcher&) = delete;
    TestStatusNotifierWatcher& operator=(const TestStatusNotifierWatcher&) = delete;

    bool isRegistered() const { return m_registered; }
    QList<Registration> registrations() const;
    // Runs the calling thread's events until `count` items registered or `limitMs` passed.
    bool waitForRegistrations(int count, int limitMs);

private:
    class Thread;
    std::unique_ptr<Thread> m_thread;
    bool m_registered = false;
};

} // namespace stelvane::test

/*
 * Serves a small status notifier watcher on the session bus from a thread of its own and keeps the
 * item registrations for a test to read. The bus object appends to its list as calls arrive, the
 * thread class holds that object on its stack and publishes a pointer to it, and the outer class
 * forwards to the thread. Construction blocks until the thread has tried to take the name. One
 * mutex guards the list and another the pointer; where both are held, the pointer's is taken
 * first.
 */
#include "tests/support/TestStatusNotifierWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTest>

namespace stelvane::test {

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

QStringList StatusNotifierWatcherObject::registeredItems() const
{
    QStringList items;
    for (const Registration& registration : registrations()) {
        items.append(registration.service);
    }
    return items;
}

QList<StatusNotifierWatcherObject::Registration> StatusNotifierWatcherObject::registrations() const
{
    const QMutexLocker lock(&m_mutex);
    return m_registrations;
}

void StatusNotifierWatcherObject::RegisterStatusNotifierItem(const QString& service)
{
    // message() has meaning only while a bus call is being served, so a direct call records an
    // empty sender.
    const QString sender = calledFromDBus() ? message().service() : QString();
    {
        // Released before the signal below: a slot that runs directly and reads registrations()
        // would otherwise deadlock on this mutex.
        const QMutexLocker lock(&m_mutex);
        m_registrations.append({service, sender});
    }
    Q_EMIT StatusNotifierItemRegistered(service);
}

void StatusNotifierWatcherObject::RegisterStatusNotifierHost(const QString&)
{
    Q_EMIT StatusNotifierHostRegistered();
}

class TestStatusNotifierWatcher::Thread final : public QThread {
public:
    explicit Thread(QString connectionName)
        : m_connectionName(std::move(connectionName))
    {
    }

    // Starts the thread and waits until its object is on the bus: true when it got the name.
    bool begin()
    {
        start();
        // Without this wait, m_registered could be read before run() has set it.
        m_ready.acquire();
        return m_registered;
    }

    QList<Registration> registrations() const
    {
        const QMutexLocker lock(&m_objectMutex);
        return m_object ? m_object->registrations() : m_last;
    }

protected:
    void run() override
    {
        {
            // Made inside run() so that it belongs to this thread and exec() delivers its calls
            // here.
            StatusNotifierWatcherObject watcher;
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
            // The object goes up before the name is taken, so a client that sees the name finds
            // the object there.
            m_registered = bus.isConnected()
                && bus.registerObject(watcherPath, &watcher,
                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                        | QDBusConnection::ExportAllProperties)
                && bus.registerService(watcherService);
            {
                const QMutexLocker lock(&m_objectMutex);
                m_object = &watcher;
            }
            m_ready.release();
            if (m_registered) {
                exec();
            }
            bus.unregisterService(watcherService);
            bus.unregisterObject(watcherPath);
            // Declared after `watcher`, so it unlocks before `watcher` is destroyed: a reader sees
            // either the live object or null with m_last filled.
            const QMutexLocker lock(&m_objectMutex);
            m_last = watcher.registrations();
            m_object = nullptr;
        }
        // Outside the block because the connection lives on while `bus` still refers to it.
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

private:
    QString m_connectionName;
    QSemaphore m_ready;
    bool m_registered = false;
    mutable QMutex m_objectMutex;
    StatusNotifierWatcherObject* m_object = nullptr;
    QList<Registration> m_last;
};

TestStatusNotifierWatcher::TestStatusNotifierWatcher(const QString& connectionName)
    : m_thread(std::make_unique<Thread>(connectionName))
{
    m_registered = m_thread->begin();
}

TestStatusNotifierWatcher::~TestStatusNotifierWatcher()
{
    // The join is needed: destroying a QThread that still runs aborts the program.
    m_thread->quit();
    m_thread->wait();
}

QList<TestStatusNotifierWatcher::Registration> TestStatusNotifierWatcher::registrations() const
{
    return m_thread->registrations();
}

bool TestStatusNotifierWatcher::waitForRegistrations(int count, int limitMs)
{
    return QTest::qWaitFor([this, count] { return registrations().size() >= count; }, limitMs);
}

} // namespace stelvane::test

#pragma once

#include "app/shell/LockFile.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace stelvane {

// Keeps a second copy of the app from running. On the session bus the first copy owns a name
// and answers `org.freedesktop.Application.Activate` at `objectPath`; a second copy asks it to
// come forward instead of starting. Every copy also holds an exclusive `flock` on a file in the
// runtime folder, which keeps a second copy out when there is no bus; a copy that owns neither
// the name nor the lock does not run. The lock's descriptor is closed on exec, so a program the
// app starts (a relaunch) does not keep it. Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // The user's own copy; the intents ask the copy that owns this name.
    static inline const QString busName = QStringLiteral("global.orrowin.stelvane.mac");
    // The demo run, which runs beside the user's own copy and is never taken for it.
    static inline const QString demoBusName = QStringLiteral("global.orrowin.stelvane.mac.demo");
    static inline const QString objectPath = QStringLiteral("/global/orrowin/stelvane/mac");
    static inline const QString applicationInterface = QStringLiteral("org.freedesktop.Application");

    enum class Claim {
        // This is the only copy: it owns the name (with a bus) and the lock.
        first,
        // Another copy owns the name and was asked to come forward.
        activatedOther,
        // Another copy owns the name and was left alone (a launch in the background).
        otherRunning,
        // Another copy owns the name but did not answer.
        otherDidNotAnswer,
        // Another copy holds the lock.
        lockedOut,
        // This copy owns no name (no bus, or the bus refused) and cannot take the lock, so
        // nothing would keep a second copy out: see refusal().
        unguarded,
    };

    // `name` is the bus name to own; `bus` may be disconnected; `lockFilePath` empty means no
    // lock file can be had (no runtime folder).
    SingleInstance(QDBusConnection bus, QString name, QString lockFilePath, QObject* parent = nullptr);

    // With `bringOtherForward` false, a copy that finds another one running leaves it as it is.
    Claim claim(bool bringOtherForward = true);

    // After an `unguarded` claim, one line for the user naming the lock file and the system's
    // error.
    const QString& refusal() const { return m_refusal; }

    // What an activation from another copy does; nothing until set.
    void setActivationHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }

    // Called by the exported interface.
    void activate();

private:
    // On failure, `m_lockError` says why.
    LockFile::Outcome takeLock();

    QDBusConnection m_bus;
    QString m_busName;
    LockFile m_lock;
    QString m_lockError;
    QString m_refusal;
    std::function<void()> m_onActivate;
};

// org.freedesktop.Application on the app's object path. Only Activate is offered; its platform
// data is not read.
class ApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance& owner);

public Q_SLOTS:
    void Activate(const QVariantMap& platformData);

private:
    SingleInstance& m_owner;
};

} // namespace stelvane

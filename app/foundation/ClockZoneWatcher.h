#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QFileSystemWatcher;
class QSocketNotifier;

namespace stelvane {

// Tells when the wall clock or the time zone changed under a running program, so timers aimed
// at wall-clock moments (midnight, a reload date) can be aimed again. A resume from suspend
// counts as a clock change: the wall clock moved while the timers' own clock stood still.
class ClockZoneWatching : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ClockZoneWatching() override = default;

    // False where the change cannot be noticed; the caller then relies on its own timers.
    virtual bool watchesClock() const = 0;
    virtual bool watchesZone() const = 0;

Q_SIGNALS:
    // The wall clock was set, or the machine woke up.
    void clockChanged();
    // The zone link was replaced and names another zone (or now names none).
    void timeZoneChanged();
};

// Notices nothing.
class UnavailableClockZoneWatcher final : public ClockZoneWatching {
    Q_OBJECT
public:
    using ClockZoneWatching::ClockZoneWatching;

    bool watchesClock() const override { return false; }
    bool watchesZone() const override { return false; }
};

// The Linux watcher: a realtime timerfd armed with TFD_TIMER_CANCEL_ON_SET, which becomes
// readable (and fails with ECANCELED) whenever the clock is set or the machine resumes; and a
// watch on the folder of the zone link, which tools replace rather than rewrite.
class ClockZoneWatcher final : public ClockZoneWatching {
    Q_OBJECT
public:
    static inline const QString systemZoneLink = QStringLiteral("/etc/localtime");

    // `zoneLink` is the zone link to follow; a path that does not exist leaves the zone
    // unwatched.
    explicit ClockZoneWatcher(const QString& zoneLink = systemZoneLink, QObject* parent = nullptr);
    ~ClockZoneWatcher() override;

    bool watchesClock() const override { return m_timerFd >= 0; }
    bool watchesZone() const override { return m_folderWatcher != nullptr; }

private:
    bool armClockTimer();
    void readClockTimer();
    void closeClockTimer();
    void checkZoneLink();
    QString zoneLinkIdentity() const;

    int m_timerFd = -1;
    QSocketNotifier* m_clockNotifier = nullptr;
    QFileSystemWatcher* m_folderWatcher = nullptr;
    QString m_zoneLink;
    QString m_zoneIdentity;
};

} // namespace stelvane

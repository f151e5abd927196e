/*
 * Turns two kernel notifications into the signals `clockChanged` and `timeZoneChanged`. The
 * constructor sets up each half separately, so one can fail while the other keeps working. The
 * clock half waits on a timer descriptor that must be armed again after each expiry or
 * cancellation, and any failure there closes it for good. The zone half compares a text identity
 * of the link with the stored one whenever its folder changes.
 */
#include "app/foundation/ClockZoneWatcher.h"

#include "app/foundation/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace stelvane {

namespace {

// Far enough ahead never to expire in practice; if it ever does, the read re-arms it.
constexpr time_t farFutureUnixSeconds = 4'102'444'800; // 2100-01-01

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

ClockZoneWatcher::ClockZoneWatcher(const QString& zoneLink, QObject* parent)
    : ClockZoneWatching(parent)
    , m_zoneLink(zoneLink)
{
    // Non-blocking, so a read with nothing pending returns EAGAIN instead of stalling the event
    // loop.
    m_timerFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd < 0) {
        qCWarning(lcLifecycle) << "Clock changes go unnoticed: timerfd_create failed:" << errnoText(errno);
    } else if (!armClockTimer()) {
        closeClockTimer();
    } else {
        m_clockNotifier = new QSocketNotifier(m_timerFd, QSocketNotifier::Read, this);
        connect(m_clockNotifier, &QSocketNotifier::activated, this, &ClockZoneWatcher::readClockTimer);
    }

    const QFileInfo link(m_zoneLink);
    // `exists` follows the link and is false for a dangling one, so `isSymLink` keeps a link with
    // a missing target watched.
    if (!link.exists() && !link.isSymLink()) {
        qCInfo(lcLifecycle) << "Time zone changes go unnoticed: no" << m_zoneLink;
        return;
    }
    auto* watcher = new QFileSystemWatcher(this);
    if (!watcher->addPath(link.absolutePath())) {
        qCWarning(lcLifecycle) << "Time zone changes go unnoticed: cannot watch" << link.absolutePath();
        delete watcher;
        return;
    }
    m_folderWatcher = watcher;
    // Read after the watch is in place: a later replacement triggers the watcher, and an earlier
    // one is already part of this baseline.
    m_zoneIdentity = zoneLinkIdentity();
    connect(m_folderWatcher, &QFileSystemWatcher::directoryChanged, this, &ClockZoneWatcher::checkZoneLink);
}

ClockZoneWatcher::~ClockZoneWatcher()
{
    closeClockTimer();
}

bool ClockZoneWatcher::armClockTimer()
{
    itimerspec spec{};
    spec.it_value.tv_sec = farFutureUnixSeconds;
    // The kernel honours cancel-on-set only for an absolute timer on a realtime clock, hence a
    // fixed date rather than a delay.
    if (timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
        qCWarning(lcLifecycle) << "Clock changes go unnoticed: timerfd_settime failed:" << errnoText(errno);
        return false;
    }
    return true;
}

void ClockZoneWatcher::readClockTimer()
{
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_timerFd, &expirations, sizeof expirations);
    if (got == static_cast<ssize_t>(sizeof expirations)) {
        // The far-future moment came: nothing changed, but the timer needs arming again.
        if (!armClockTimer()) {
            closeClockTimer();
        }
        return;
    }
    // Nothing was consumed and the timer is still armed; if it is readable, the notifier fires
    // again.
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (got < 0 && errno == ECANCELED) {
        // A cancelled timer stays cancelled until it is set again.
        if (!armClockTimer()) {
            closeClockTimer();
        }
        // Sent after the re-arming, so a slot that asks `watchesClock` learns whether later
        // changes will be noticed.
        Q_EMIT clockChanged();
        return;
    }
    qCWarning(lcLifecycle) << "Clock changes go unnoticed from now on: reading the timer failed:"
                           << (got < 0 ? errnoText(errno) : QStringLiteral("short read"));
    closeClockTimer();
}

void ClockZoneWatcher::closeClockTimer()
{
    // The notifier is silenced before the descriptor closes, because the system may give the same
    // number to the next file opened. A second call finds both members cleared and does nothing.
    if (m_clockNotifier) {
        // It may be the notifier that is calling us.
        m_clockNotifier->setEnabled(false);
        m_clockNotifier->deleteLater();
        m_clockNotifier = nullptr;
    }
    if (m_timerFd >= 0) {
        ::close(m_timerFd);
        m_timerFd = -1;
    }
}

void ClockZoneWatcher::checkZoneLink()
{
    // The folder changes for many reasons; only a different link counts.
    const QString identity = zoneLinkIdentity();
    if (identity == m_zoneIdentity) {
        return;
    }
    // Stored before the signal, so further folder events for the same replacement compare equal
    // and stay silent.
    m_zoneIdentity = identity;
    Q_EMIT timeZoneChanged();
}

QString ClockZoneWatcher::zoneLinkIdentity() const
{
    const QFileInfo link(m_zoneLink);
    if (link.isSymLink()) {
        // The prefixes keep the three kinds of identity apart. Moving the link from
        // `/usr/share/zoneinfo/Europe/Paris` to `/usr/share/zoneinfo/Asia/Tokyo` changes the text;
        // touching a neighbouring file does not.
        return QStringLiteral("link:") + link.symLinkTarget();
    }
    struct stat status{};
    if (::stat(QFile::encodeName(m_zoneLink).constData(), &status) != 0) {
        return QStringLiteral("missing");
    }
    // A zone file copied into place: another file, or the same one rewritten.
    return QStringLiteral("file:%1:%2:%3.%4")
        .arg(status.st_ino)
        .arg(status.st_size)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec);
}

} // namespace stelvane

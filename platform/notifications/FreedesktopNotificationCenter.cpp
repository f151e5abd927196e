/*
 * Talks to the notification server over the session bus and turns its signals into Qt signals.
 * Calls go out asynchronously and come back through whenAnswered, so callbacks normally run later
 * from the event loop; without a connected bus the methods that take a callback run it before they
 * return. The constructor subscribes to owner changes and server signals, then asks who owns the
 * name now. setOwner keeps that answer in m_owner, and fromServer compares senders with it before
 * activated or closed is emitted. Opening the settings is separate: it looks up a program for the
 * desktop and starts it.
 */
#include "platform/notifications/FreedesktopNotificationCenter.h"

#include "app/foundation/Logging.h"
#include "platform/notifications/NotificationSettingsCommand.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace stelvane {

namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
const QString noBus = QStringLiteral("no session bus");

// The bus daemon uses one text for both its service name and its interface, so busService fills
// two arguments here.
QDBusMessage busCall(const QString& method)
{
    return QDBusMessage::createMethodCall(busService, busPath, busService, method);
}

QString describe(const QDBusMessage& reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

// Subtitle and body share the notification's body, the subtitle on its own line.
QString bodyText(const NotificationContent& content, bool markup)
{
    // The parts are joined first and escaped together. Subtitle "New" and body "a < b" give
    // "New\na &lt; b" with markup and keep the plain "<" without it. If one part is empty, no
    // newline is added.
    QString text = content.subtitle;
    if (!text.isEmpty() && !content.body.isEmpty()) {
        text += u'\n';
    }
    text += content.body;
    // Texts can carry outside words (a version from the network): never let them be markup.
    return markup ? text.toHtmlEscaped() : text;
}

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(
    QDBusConnection bus, QStringList currentDesktops, ProgramStarter programs, QObject* parent)
    : NotificationCenter(parent)
    , m_bus(std::move(bus))
    , m_currentDesktops(std::move(currentDesktops))
    , m_programs(std::move(programs))
{
    // Without a bus there are no subscriptions and m_owner stays empty, so fromServer rejects
    // whatever reaches the slots.
    if (!m_bus.isConnected()) {
        return;
    }
    auto* watcher = new QDBusServiceWatcher(serviceName, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString&, const QString& newOwner) { setOwner(newOwner); });
    // QtDBus delivers bus signals only to slots named by signature; the sender is checked in
    // the slots, so any peer may send and only the server is heard.
    m_bus.connect(QString(), objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
        SLOT(actionInvoked(quint32, QString, QDBusMessage)));
    m_bus.connect(QString(), objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
        SLOT(notificationClosed(quint32, quint32, QDBusMessage)));
    // The watcher reports only changes, so a server that is already running has to be asked for.
    // Without this query m_owner would stay empty and its clicks would be dropped. Asking after
    // the watcher is set up leaves no gap in which a change goes unseen.
    queryAuthorization([](NotificationAuthorization) { });
}

// Besides answering, this refreshes m_owner, so a query can itself lead to serverChanged when the
// owner turns out to be another one.
void FreedesktopNotificationCenter::queryAuthorization(std::function<void(NotificationAuthorization)> done)
{
    if (!m_bus.isConnected()) {
        done(NotificationAuthorization::unavailable);
        return;
    }
    QDBusMessage call = busCall(QStringLiteral("GetNameOwner"));
    call << serviceName;
    whenAnswered(m_bus.asyncCall(call), [this, done = std::move(done)](const QDBusMessage& reply) {
        // An unowned name comes back as an error reply, which counts as no owner. The checks on
        // count and type treat a malformed answer the same way.
        const bool owned = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1
            && reply.arguments().constFirst().typeId() == QMetaType::QString;
        setOwner(owned ? reply.arguments().constFirst().toString() : QString());
        done(owned ? NotificationAuthorization::authorized : NotificationAuthorization::unavailable);
    });
}

// Success is reported as an empty optional, both when a server already runs and when the bus
// accepts the request to start one. m_owner is not set here; that is left to the owner watcher.
void FreedesktopNotificationCenter::requestAuthorization(std::function<void(std::optional<QString> error)> done)
{
    if (!m_bus.isConnected()) {
        done(noBus);
        return;
    }
    // There is no permission to ask for; the closest request is to start an installed server.
    // A running one is asked first: the bus refuses to start a name that has an owner but no
    // service file, as a server started by the session itself has.
    QDBusMessage owned = busCall(QStringLiteral("NameHasOwner"));
    owned << serviceName;
    whenAnswered(m_bus.asyncCall(owned), [this, done = std::move(done)](const QDBusMessage& ownerReply) {
        const QVariant hasOwner = ownerReply.arguments().value(0);
        if (ownerReply.type() == QDBusMessage::ReplyMessage && hasOwner.typeId() == QMetaType::Bool
            && hasOwner.toBool()) {
            done(std::nullopt);
            return;
        }
        QDBusMessage start = busCall(QStringLiteral("StartServiceByName"));
        // QtDBus derives the wire type from the C++ type. The flags must be an unsigned 32-bit
        // number, and a plain 0 would be sent as a signed one.
        start << serviceName << quint32(0);
        // The enclosing lambda is const, so its captured done is copied into this one and cannot
        // be moved.
        whenAnswered(m_bus.asyncCall(start), [done](const QDBusMessage& reply) {
            if (reply.type() == QDBusMessage::ErrorMessage) {
                done(describe(reply));
            } else {
                done(std::nullopt);
            }
        });
    });
}

// Works in two round trips: GetCapabilities decides how the body is written, then Notify sends it.
// Two calls made in quick succession therefore both wait for their own capabilities before either
// is shown.
void FreedesktopNotificationCenter::notify(
    const NotificationContent& content, quint32 replacesId, std::function<void(std::expected<quint32, QString>)> done)
{
    if (!m_bus.isConnected()) {
        done(std::unexpected(noBus));
        return;
    }
    whenAnswered(m_bus.asyncCall(serverCall(QStringLiteral("GetCapabilities"))),
        [this, content, replacesId, done = std::move(done)](const QDBusMessage& capabilities) {
            if (capabilities.type() != QDBusMessage::ReplyMessage) {
                done(std::unexpected(describe(capabilities)));
                return;
            }
            // Escape unless the server says plainly which capabilities it has and markup is not one.
            const QVariant list = capabilities.arguments().value(0);
            const bool markup = list.typeId() != QMetaType::QStringList
                || list.toStringList().contains(QStringLiteral("body-markup"));
            const QVariantMap hints = content.sound
                ? QVariantMap{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}}
                : QVariantMap{{QStringLiteral("suppress-sound"), true}};
            QDBusMessage call = serverCall(QStringLiteral("Notify"));
            // The order and types follow the Notify signature: application name, id to replace (0
            // for a new notification), icon, summary, body, actions, hints, timeout. Actions are a
            // flat list of key and label pairs, and the key "default" is the one actionInvoked
            // listens for. A timeout of -1 leaves the duration to the server.
            call << content.title << replacesId << QString() << content.title << bodyText(content, markup)
                 << (content.clickable ? QStringList{QStringLiteral("default"), QStringLiteral("Open")} : QStringList())
                 << hints << qint32(-1);
            whenAnswered(m_bus.asyncCall(call), [done](const QDBusMessage& reply) {
                const QVariant id = reply.arguments().value(0);
                // An error reply carries its own text, while a reply of another shape has none and
                // gets a fixed message.
                if (reply.type() != QDBusMessage::ReplyMessage || id.typeId() != QMetaType::UInt) {
                    done(std::unexpected(reply.type() == QDBusMessage::ErrorMessage
                            ? describe(reply)
                            : QStringLiteral("the server answered without an id")));
                    return;
                }
                done(id.toUInt());
            });
        });
}

// The caller gets no result: a failure is only logged. The closed signal comes from the server's
// NotificationClosed, not from this call.
void FreedesktopNotificationCenter::close(quint32 id)
{
    if (!m_bus.isConnected()) {
        return;
    }
    QDBusMessage call = serverCall(QStringLiteral("CloseNotification"));
    call << id;
    whenAnswered(m_bus.asyncCall(call), [](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            qCDebug(lcNotifications, "Could not close a notification: %s", qUtf8Printable(describe(reply)));
        }
    });
}

// Looked up afresh on each call, so a settings program installed or removed meanwhile is noticed.
std::optional<ProgramCommand> FreedesktopNotificationCenter::settingsCommand() const
{
    return notificationSettingsCommand(
        m_currentDesktops, [this](const QString& program) { return m_programs.findExecutable(program); });
}

bool FreedesktopNotificationCenter::canOpenSettings() const
{
    return settingsCommand().has_value();
}

void FreedesktopNotificationCenter::openSettings()
{
    const auto command = settingsCommand();
    if (!command) {
        qCDebug(lcNotifications, "No notification settings program for this desktop");
        return;
    }
    if (const auto started = m_programs.start(command->program, command->arguments); !started) {
        qCWarning(lcNotifications, "Could not start %s: %s", qUtf8Printable(command->program),
            qUtf8Printable(started.error()));
    }
}

// The parameter types must match the SLOT text in the constructor, which is resolved at run time,
// so a mismatch still compiles. The last parameter is not part of the D-Bus signal; QtDBus fills
// it with the message itself, which names the sender.
void FreedesktopNotificationCenter::actionInvoked(quint32 id, const QString& actionKey, const QDBusMessage& message)
{
    if (!fromServer(message) || actionKey != u"default") {
        return;
    }
    Q_EMIT activated(id);
}

void FreedesktopNotificationCenter::notificationClosed(quint32 id, quint32, const QDBusMessage& message)
{
    if (fromServer(message)) {
        Q_EMIT closed(id);
    }
}

// Emits serverChanged only when a known owner goes away or is replaced. From ":1.5" to empty
// emits, from empty to ":1.9" does not, and from ":1.5" straight to ":1.9" emits once. m_owner is
// updated first, so handlers already work against the new owner.
void FreedesktopNotificationCenter::setOwner(const QString& owner)
{
    if (owner == m_owner) {
        return;
    }
    const bool replaced = !m_owner.isEmpty();
    m_owner = owner;
    if (replaced) {
        Q_EMIT serverChanged();
    }
}

// Signals carry the sender's unique name, such as ":1.5", not the well-known service name, so the
// comparison has to use m_owner.
bool FreedesktopNotificationCenter::fromServer(const QDBusMessage& message) const
{
    return !m_owner.isEmpty() && message.service() == m_owner;
}

void FreedesktopNotificationCenter::whenAnswered(
    const QDBusPendingCall& call, std::function<void(const QDBusMessage& reply)> answered)
{
    // The watcher is a child, so no answer is handled after the centre is gone.
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
            // The watcher is still emitting its signal here, so it is deleted later and its reply
            // can be read on the next line.
            finished->deleteLater();
            answered(finished->reply());
        });
}

QDBusMessage FreedesktopNotificationCenter::serverCall(const QString& method) const
{
    return QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
}

} // namespace stelvane

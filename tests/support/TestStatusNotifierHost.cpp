/*
 * Talks to a tray item over D-Bus as a desktop's tray would, and turns the replies into plain Qt
 * values. The item and menu methods build a message and pass it through ask(), which keeps events
 * running until an answer or the time limit. Replies to property and menu queries are then decoded
 * by the helpers at the top, which read a QDBusArgument like a stream: fields must be taken in the
 * order of the D-Bus signature, and each read moves the position on. Signals from the item are
 * relayed only after follow().
 */
#include "tests/support/TestStatusNotifierHost.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QTest>
#include <QtEndian>

namespace stelvane::test {

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// One (ia{sv}av) node and its children.
void collectEntries(const QDBusArgument& node, QList<TrayMenuEntry>& entries)
{
    int id = 0;
    QVariantMap properties;
    QVariantList children;
    node.beginStructure();
    node >> id >> properties >> children;
    node.endStructure();
    const QString label = properties.value(QStringLiteral("label")).toString();
    // Nodes without a label, such as a bare container, are left out of the list, but their
    // children are still visited below.
    if (!label.isEmpty()) {
        entries.append({id, label});
    }
    for (const QVariant& child : children) {
        // Children travel as variants, so a child may come wrapped in a QDBusVariant that has to
        // be opened before its structure can be read.
        const QVariant inner = child.canConvert<QDBusVariant>() ? child.value<QDBusVariant>().variant() : child;
        collectEntries(inner.value<QDBusArgument>(), entries);
    }
}

// Reads one array from the argument's current position, so it works both on a value of its own and
// in the middle of a tooltip structure.
QList<QImage> readImages(const QDBusArgument& argument)
{
    QList<QImage> images;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
        // Four bytes per pixel: a 22 by 22 image needs 1936. Widening to qsizetype keeps the
        // product from overflowing int. A bad image becomes a null QImage, so the others keep
        // their positions in the list.
        if (width <= 0 || height <= 0 || pixels.size() != qsizetype(width) * height * 4) {
            images.append(QImage());
            continue;
        }
        QImage image(width, height, QImage::Format_ARGB32);
        // ARGB32 pixels are integers in host order, so the bytes ff 11 22 33 must become
        // 0xff112233. Rows of four-byte pixels have no padding, which lets one call fill the whole
        // image.
        qFromBigEndian<quint32>(pixels.constData(), qsizetype(width) * height, image.bits());
        images.append(image);
    }
    argument.endArray();
    return images;
}

// Accepts a value with or without its QDBusVariant wrapper. A value of another kind yields an
// empty argument, which trayToolTip() detects by its type.
QDBusArgument argumentOf(const QVariant& value)
{
    const QVariant inner = value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
    return inner.value<QDBusArgument>();
}

} // namespace

// The name identifies the connection within the process; connecting again under a name in use
// would return the existing connection, so each host needs its own.
TestStatusNotifierHost::TestStatusNotifierHost(const QString& connectionName)
    : m_connectionName(connectionName)
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
}

// Drops the name from Qt's list of connections. m_bus still holds a reference, so the connection
// itself can last until that goes too.
TestStatusNotifierHost::~TestStatusNotifierHost()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusMessage TestStatusNotifierHost::ask(const QDBusMessage& call)
{
    QDBusPendingCall pending = m_bus.asyncCall(call, answerLimitMs);
    // Waits a second longer than the call's own limit, 31 seconds against 30, so that D-Bus's
    // timeout error normally arrives first and the reply made here is a fallback.
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, answerLimitMs + 1000)) {
        return call.createErrorReply(QDBusError::Timeout, QStringLiteral("no answer"));
    }
    return pending.reply();
}

std::optional<QVariantMap> TestStatusNotifierHost::itemProperties(const QString& service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, itemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << itemInterface;
    const QDBusMessage reply = ask(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // The map arrives still marshalled inside a QDBusArgument; qdbus_cast unpacks it.
    return qdbus_cast<QVariantMap>(reply.arguments().first());
}

bool TestStatusNotifierHost::follow(const QString& service)
{
    // Each D-Bus signal is tied straight to this object's signal of the same meaning, with no slot
    // between. If the first connection fails, the second is not tried.
    return m_bus.connect(service, itemPath, itemInterface, QStringLiteral("NewIcon"), this, SIGNAL(newIcon()))
        && m_bus.connect(service, itemPath, itemInterface, QStringLiteral("NewToolTip"), this, SIGNAL(newToolTip()));
}

QDBusMessage TestStatusNotifierHost::activate(const QString& service, int x, int y)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, itemPath, itemInterface, QStringLiteral("Activate"));
    call << x << y;
    return ask(call);
}

QList<TrayMenuEntry> TestStatusNotifierHost::menuEntries(const QString& service, const QString& menuPath)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, menuPath, menuInterface, QStringLiteral("GetLayout"));
    // Asks from the root (0), to unlimited depth (-1), with an empty list of names standing for
    // all properties.
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = ask(call);
    QList<TrayMenuEntry> entries;
    // The reply holds a revision number and then the layout, hence index 1. A failed call gives
    // the same empty list as a menu without labels.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2) {
        collectEntries(reply.arguments().at(1).value<QDBusArgument>(), entries);
    }
    return entries;
}

QDBusMessage TestStatusNotifierHost::click(const QString& service, const QString& menuPath, int id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, menuPath, menuInterface, QStringLiteral("Event"));
    // The argument types must match the signature isvu: the unused data is wrapped to travel as a
    // variant, and 0U makes the timestamp unsigned.
    call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0U;
    return ask(call);
}

std::optional<uint> TestStatusNotifierHost::processOf(const QString& service)
{
    // This call blocks, but the bus daemon answers it and not the item, so it does not depend on
    // the calling thread's events.
    const QDBusReply<uint> pid = m_bus.interface()->servicePid(service);
    return pid.isValid() ? std::optional(pid.value()) : std::nullopt;
}

QList<QImage> trayImages(const QVariant& value)
{
    return readImages(argumentOf(value));
}

std::optional<TrayToolTip> trayToolTip(const QVariant& value)
{
    const QDBusArgument argument = argumentOf(value);
    // Checked before reading, since beginStructure() on anything else would give no usable fields.
    if (argument.currentType() != QDBusArgument::StructureType) {
        return std::nullopt;
    }
    TrayToolTip toolTip;
    argument.beginStructure();
    argument >> toolTip.iconName;
    // The images sit between the icon name and the title; readImages() leaves the position just
    // after its array, ready for the two strings.
    toolTip.images = readImages(argument);
    argument >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return toolTip;
}

} // namespace stelvane::test

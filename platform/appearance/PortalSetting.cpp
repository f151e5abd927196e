#include "platform/appearance/PortalSetting.h"

#include "app/foundation/Logging.h"

#include <QDBusAbstractInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <utility>

namespace stelvane {

namespace {

// Read wraps the value in a second variant; SettingChanged does not.
QVariant unwrapped(QVariant value)
{
    for (int depth = 0; depth < 2 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

// Whether the portal answered the last read, for the whole process: every key has a reader
// of its own, and a desktop without the portal is one fact, said once. Main thread only.
enum class PortalReach { unknown, answers, missing };

PortalReach& portalReach()
{
    static PortalReach reach = PortalReach::unknown;
    return reach;
}

// The portal answered, with a value or with the news that it lacks the key.
void noteAnswered()
{
    if (std::exchange(portalReach(), PortalReach::answers) == PortalReach::missing) {
        qCInfo(lcApp) << "The desktop's settings portal answers again";
    }
}

void noteMissing(const QString& settingNamespace, const QString& key, const QString& reason)
{
    if (std::exchange(portalReach(), PortalReach::missing) == PortalReach::missing) {
        qCDebug(lcApp).noquote() << "No desktop setting" << settingNamespace << key << "either:" << reason;
        return;
    }
    qCInfo(lcApp).noquote() << "No desktop settings portal, so the desktop's settings are not followed:" << reason;
}

// What a portal answers for a key it does not have: older desktops lack some keys.
const QString notFound = QStringLiteral("org.freedesktop.portal.Error.NotFound");

} // namespace

// The portal's settings interface. Bound to the portal's well-known name, so QtDBus delivers
// its signals only when they come from the name's current owner.
class PortalSettingsProxy : public QDBusAbstractInterface {
    Q_OBJECT
public:
    PortalSettingsProxy(const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(QStringLiteral("org.freedesktop.portal.Desktop"),
              QStringLiteral("/org/freedesktop/portal/desktop"), "org.freedesktop.portal.Settings", bus, parent)
    {
    }

Q_SIGNALS:
    void SettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);
};

PortalSetting::PortalSetting(const QDBusConnection& bus, QString settingNamespace, QString key, QObject* parent)
    : QObject(parent)
    , m_namespace(std::move(settingNamespace))
    , m_key(std::move(key))
{
    if (!bus.isConnected()) {
        noteMissing(m_namespace, m_key, QStringLiteral("no session bus"));
        return;
    }
    // QtDBus finds a signal's parameter types by name; without this registration it cannot
    // relay a signal carrying a variant and silently never subscribes.
    qRegisterMetaType<QDBusVariant>();
    m_portal = std::make_unique<PortalSettingsProxy>(bus, nullptr);
    connect(m_portal.get(), &PortalSettingsProxy::SettingChanged, this,
        [this](const QString& changedNamespace, const QString& changedKey, const QDBusVariant& value) {
            if (changedNamespace == m_namespace && changedKey == m_key) {
                m_sawChange = true;
                take(value.variant());
            }
        });

    auto* watcher = new QDBusPendingCallWatcher(m_portal->asyncCall(QStringLiteral("Read"), m_namespace, m_key), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError() && reply.error().name() == notFound) {
            noteAnswered();
            qCDebug(lcApp).noquote() << "The desktop's settings portal has no" << m_namespace << m_key;
            return;
        }
        if (reply.isError()) {
            noteMissing(m_namespace, m_key, reply.error().name() + QStringLiteral(": ") + reply.error().message());
            return;
        }
        noteAnswered();
        if (!m_sawChange) {
            take(reply.value().variant());
        }
    });
}

PortalSetting::~PortalSetting() = default;

void PortalSetting::take(const QVariant& value)
{
    m_value = unwrapped(value);
    Q_EMIT valueChanged();
}

} // namespace stelvane

#include "PortalSetting.moc"

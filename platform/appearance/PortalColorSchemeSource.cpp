#include "platform/appearance/PortalColorSchemeSource.h"

#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"

#include <QDBusAbstractInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace stelvane {

namespace {

const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read wraps the value in a second variant; SettingChanged does not.
std::optional<ColorScheme> schemeFromValue(QVariant value)
{
    for (int depth = 0; depth < 2 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    if (value.metaType() != QMetaType::fromType<uint>()) {
        return std::nullopt;
    }
    switch (value.toUInt()) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return std::nullopt;
    }
}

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

PortalColorSchemeSource::PortalColorSchemeSource(const QDBusConnection& bus, QObject* parent)
    : ColorSchemeSource(parent)
{
    if (!bus.isConnected()) {
        qCInfo(lcApp) << "no session bus; the colour scheme follows the palette";
        return;
    }
    // QtDBus finds a signal's parameter types by name; without this registration it cannot
    // relay a signal carrying a variant and silently never subscribes.
    qRegisterMetaType<QDBusVariant>();
    m_portal = std::make_unique<PortalSettingsProxy>(bus, nullptr);
    connect(m_portal.get(), &PortalSettingsProxy::SettingChanged, this,
        [this](const QString& settingNamespace, const QString& key, const QDBusVariant& value) {
            if (settingNamespace == appearanceNamespace && key == colorSchemeKey) {
                m_sawChange = true;
                setScheme(schemeFromValue(value.variant()));
            }
        });

    auto* watcher = new QDBusPendingCallWatcher(
        m_portal->asyncCall(QStringLiteral("Read"), appearanceNamespace, colorSchemeKey), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            qCInfo(lcApp) << "desktop portal gives no colour scheme:" << reply.error().name()
                          << reply.error().message();
            return;
        }
        if (!m_sawChange) {
            setScheme(schemeFromValue(reply.value().variant()));
        }
    });
}

PortalColorSchemeSource::~PortalColorSchemeSource() = default;

void PortalColorSchemeSource::setScheme(std::optional<ColorScheme> scheme)
{
    if (assignIfChanged(m_scheme, scheme)) {
        Q_EMIT preferredSchemeChanged();
    }
}

} // namespace stelvane

#include "PortalColorSchemeSource.moc"

#include "platform/appearance/PortalColorSchemeSource.h"
#include "platform/appearance/PortalReduceMotion.h"
#include "shared/ReduceMotion.h"
#include "tests/support/Environment.h"
#include "tests/support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

// A stand-in for the desktop portal's settings on its own bus connection.
class FakePortalSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // An invalid value is a key this portal does not have.
    QVariant colorScheme;
    QVariant reducedMotion;

public Q_SLOTS:
    // Read answers a variant holding another variant, as the portal does, and NotFound for a
    // key it lacks.
    QDBusVariant Read(const QString& settingNamespace, const QString& key)
    {
        QVariant value;
        if (settingNamespace == QLatin1String("org.freedesktop.appearance")) {
            if (key == QLatin1String("color-scheme")) {
                value = colorScheme;
            } else if (key == QLatin1String("reduced-motion")) {
                value = reducedMotion;
            }
        }
        if (!value.isValid()) {
            sendErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }

Q_SIGNALS:
    void SettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);
};

const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

class PortalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { STELVANE_REQUIRE_SERVICE(QDBusConnection::sessionBus().isConnected(), "the session bus"); }

    void TearDown() override
    {
        for (const QString& name : m_connections) {
            // Released at once, so the next test starts without a portal.
            QDBusConnection(name).unregisterService(portalName);
            QDBusConnection::disconnectFromBus(name);
        }
    }

    QDBusConnection connect(const QString& name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

    // Serves the portal on a connection of its own; answers whether it got the name.
    bool servePortal()
    {
        QDBusConnection bus = connect(QStringLiteral("fake-portal"));
        return bus.registerObject(
                   portalPath, &settings, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && bus.registerService(portalName);
    }

    // Gives up the portal's name at once, as a portal that exits.
    void stopPortal() { QDBusConnection(QStringLiteral("fake-portal")).unregisterService(portalName); }

    // A portal preferring dark, and a source that has read it.
    void startWithDarkPreference()
    {
        settings.colorScheme = QVariant::fromValue(1u);
        ASSERT_TRUE(servePortal());
        source = std::make_unique<PortalColorSchemeSource>(QDBusConnection::sessionBus());
        changes = std::make_unique<QSignalSpy>(source.get(), &ColorSchemeSource::preferredSchemeChanged);
        waitForChanges(1);
        ASSERT_EQ(source->preferredScheme(), ColorScheme::dark);
    }

    void portalChanges(const QVariant& value, const QString& key = QStringLiteral("color-scheme"))
    {
        Q_EMIT settings.SettingChanged(QStringLiteral("org.freedesktop.appearance"), key, QDBusVariant(value));
    }

    // Waits until the source has announced `count` changes, or fails after a while.
    void waitForChanges(qsizetype count)
    {
        while (changes->size() < count) {
            ASSERT_TRUE(changes->wait(5000)) << "no change arrived";
        }
    }

    FakePortalSettings settings;
    std::unique_ptr<PortalColorSchemeSource> source;
    std::unique_ptr<QSignalSpy> changes;

private:
    QStringList m_connections;
};

} // namespace

TEST_F(PortalSettingsTest, ReadsThePreferenceAndFollowsItsChanges)
{
    startWithDarkPreference();
    struct Row {
        const char* name;
        QVariant value;
        std::optional<ColorScheme> expected;
    };
    const Row rows[] = {
        {"prefer light", QVariant::fromValue(2u), ColorScheme::light},
        {"no preference", QVariant::fromValue(0u), std::nullopt},
        {"prefer dark", QVariant::fromValue(1u), ColorScheme::dark},
        {"unknown value", QVariant::fromValue(7u), std::nullopt},
        {"prefer light again", QVariant::fromValue(2u), ColorScheme::light},
        {"wrong type", QVariant(QStringLiteral("dark")), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        portalChanges(row.value);
        waitForChanges(changes->size() + 1);
        EXPECT_EQ(source->preferredScheme(), row.expected);
    }
}

TEST_F(PortalSettingsTest, IgnoresSignalsFromPeersThatDoNotOwnThePortalName)
{
    startWithDarkPreference();

    // Another peer sends the same signal from the same path and interface.
    QDBusConnection impostor = connect(QStringLiteral("impostor"));
    QDBusMessage forged = QDBusMessage::createSignal(
        portalPath, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    forged << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)));
    ASSERT_TRUE(impostor.send(forged));
    // A round trip through the bus daemon: it has routed the forged signal before it answers.
    ASSERT_TRUE(impostor.interface()->isServiceRegistered(portalName).value());

    // The real portal then turns the preference off. Had the forged light been taken, this
    // would be the third change.
    portalChanges(QVariant::fromValue(0u));
    waitForChanges(2);
    EXPECT_EQ(changes->size(), 2);
    EXPECT_EQ(source->preferredScheme(), std::nullopt);
}

TEST_F(PortalSettingsTest, NoPortalMeansNoPreference)
{
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(portalName).value());
    PortalColorSchemeSource withoutPortal(QDBusConnection::sessionBus());
    QSignalSpy announced(&withoutPortal, &ColorSchemeSource::preferredSchemeChanged);
    EXPECT_FALSE(announced.wait(300));
    EXPECT_EQ(withoutPortal.preferredScheme(), std::nullopt);

    PortalColorSchemeSource withoutBus{QDBusConnection(QStringLiteral("not-connected"))};
    EXPECT_EQ(withoutBus.preferredScheme(), std::nullopt);
}

TEST_F(PortalSettingsTest, ReduceMotionFollowsThePortal)
{
    settings.reducedMotion = QVariant::fromValue(1u);
    ASSERT_TRUE(servePortal());
    ReduceMotion reduceMotion;
    PortalReduceMotion portal(QDBusConnection::sessionBus(), reduceMotion);
    QSignalSpy switched(&reduceMotion, &ReduceMotion::changed);
    ASSERT_TRUE(switched.wait(5000));
    EXPECT_TRUE(reduceMotion.isOn());

    struct Row {
        const char* name;
        QVariant value;
        bool expected;
    };
    // Each row flips the switch, so each one is seen as a change.
    const Row rows[] = {
        {"no preference", QVariant::fromValue(0u), false},
        {"reduce", QVariant::fromValue(1u), true},
        {"unknown value", QVariant::fromValue(2u), false},
        {"reduce again", QVariant::fromValue(1u), true},
        {"wrong type", QVariant(true), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A colour-scheme change on the way is not taken for this key.
        portalChanges(QVariant::fromValue(row.expected ? 0u : 1u));
        portalChanges(row.value, QStringLiteral("reduced-motion"));
        ASSERT_TRUE(switched.wait(5000));
        EXPECT_EQ(reduceMotion.isOn(), row.expected);
    }
}

TEST_F(PortalSettingsTest, ReduceMotionStaysOffWithoutAPortal)
{
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(portalName).value());
    ReduceMotion reduceMotion;
    PortalReduceMotion portal(QDBusConnection::sessionBus(), reduceMotion);
    QSignalSpy switched(&reduceMotion, &ReduceMotion::changed);
    // The bus answers in order: once this later call is back, the failed read has been
    // handed to this thread too.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(portalName).value());
    QCoreApplication::processEvents();
    EXPECT_TRUE(switched.isEmpty());
    EXPECT_FALSE(reduceMotion.isOn());
}

TEST_F(PortalSettingsTest, AMissingPortalIsOneLineHoweverManyKeysAreRead)
{
    const QByteArray category("global.orrowin.stelvane.mac.app");
    test::LogCapture log;
    {
        // A portal that lacks a key (as older desktops' portals lack reduced motion) has
        // answered: nothing to say about the key at info. The scheme's read goes second, so
        // once it is in, so is the other.
        settings.colorScheme = QVariant::fromValue(1u);
        ASSERT_TRUE(servePortal());
        ReduceMotion reduceMotion;
        PortalReduceMotion lacking(QDBusConnection::sessionBus(), reduceMotion);
        PortalColorSchemeSource scheme(QDBusConnection::sessionBus());
        QSignalSpy read(&scheme, &ColorSchemeSource::preferredSchemeChanged);
        ASSERT_TRUE(read.wait(5000));
        EXPECT_FALSE(reduceMotion.isOn());
        EXPECT_FALSE(log.contains(QStringLiteral("reduced-motion")));
    }
    const qsizetype before = log.messagesIn(category, QtInfoMsg).size();

    stopPortal();
    ReduceMotion reduceMotion;
    const PortalReduceMotion motion(QDBusConnection::sessionBus(), reduceMotion);
    const PortalColorSchemeSource scheme(QDBusConnection::sessionBus());
    const PortalColorSchemeSource anotherScheme(QDBusConnection::sessionBus());
    // The bus answers in order: once this later call is back, every failed read is too.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(portalName).value());
    QCoreApplication::processEvents();
    const QStringList said = log.messagesIn(category, QtInfoMsg).mid(before);
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.front().contains(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")));
}

#include "PortalSettingsTest.moc"

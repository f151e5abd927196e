#include "app/engine/MacSessionManager.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/screens/monitoring/MenuBarLabel.h"
#include "app/shell/AppScenes.h"
#include "app/shell/TrayIcon.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/AppearanceProvider.h"
#include "tests/shell/ContainerFixture.h"
#include "tests/support/Environment.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TestStatusNotifierHost.h"
#include "tests/support/TestStatusNotifierWatcher.h"

#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The app's tray item as a desktop sees it: a real QSystemTrayIcon on the X server of
// scripts/test-env registers over the session bus with a fake watcher, and the test plays the
// host on a connection of its own.
namespace stelvane {
namespace {

constexpr int busLimitMs = 30'000;

// The same picture: equal sizes and every channel within a few steps. Qt's glyph outlines can
// differ by a shade of anti-aliasing between the first and a later drawing of the same text.
bool sameIcon(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size()) {
        return false;
    }
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int delta = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (delta > 8) {
                return false;
            }
        }
    }
    return true;
}

class TrayItemTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        // Only xcb asks the bus for a tray host.
        STELVANE_REQUIRE_SERVICE(QGuiApplication::platformName() == QStringLiteral("xcb"), "an X server");
        ASSERT_TRUE(watcher.isRegistered());
        calibrate(*container);
        container->start();
        scenes.appear();
        test::settle();
        ASSERT_TRUE(scenes.host().tray());
        ASSERT_TRUE(watcher.waitForRegistrations(1, busLimitMs));
        item = watcher.registrations().first().service;
        ASSERT_TRUE(host.follow(item));
    }

    QSystemTrayIcon& trayIcon() { return scenes.host().tray()->icon(); }

    // The label as the app would draw it now, at `size`, in the pixel format the bus carries.
    QImage expectedIcon(int size) const
    {
        return renderMenuBarIcon(container->kit().symbols(), MenuBarLabel::of(container->menuBar()), size,
            container->appearanceProvider().desktopScheme())
            .convertToFormat(QImage::Format_ARGB32);
    }

    // A round trip to the item: every signal it sent before has reached the host by the answer.
    QVariantMap itemNow()
    {
        auto properties = host.itemProperties(item);
        EXPECT_TRUE(properties.has_value());
        test::settle();
        return properties.value_or(QVariantMap{});
    }

    QString spokenTitle() const { return container->menuBar().accessibilityTitle(); }

    test::TestStatusNotifierWatcher watcher{QStringLiteral("tray-watcher")};
    test::TestStatusNotifierHost host{QStringLiteral("tray-host")};
    std::unique_ptr<AppContainer> container = build();
    AppScenes scenes{*container, {}};
    QString item;
};

TEST_F(TrayItemTest, TheItemRegistersWithItsTitleStatusMenuSpokenTitleAndSquareLabelIcon)
{
    // The item's own connection registers under its unique name.
    const auto registration = watcher.registrations().first();
    EXPECT_TRUE(registration.service.startsWith(u':'));
    EXPECT_EQ(registration.sender, registration.service);
    EXPECT_EQ(host.processOf(registration.service), QCoreApplication::applicationPid());

    const QVariantMap properties = itemNow();
    EXPECT_EQ(properties.value(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_EQ(properties.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
    const auto toolTip = test::trayToolTip(properties.value(QStringLiteral("ToolTip")));
    ASSERT_TRUE(toolTip.has_value());
    EXPECT_EQ(toolTip->title, QStringLiteral("Stelvane \u2014 not monitoring"));

    const QList<QImage> images = test::trayImages(properties.value(QStringLiteral("IconPixmap")));
    QList<int> sizes;
    for (const QImage& image : images) {
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        sizes.append(image.width());
        EXPECT_TRUE(sameIcon(image, expectedIcon(image.width()))) << "at " << image.width() << " px";
    }
    for (const int size : menuBarIconSizes) {
        EXPECT_TRUE(sizes.contains(size)) << size << " px missing";
    }
}

TEST_F(TrayItemTest, TheHostHearsOfANewIconAndToolTipOnlyWhenTheLabelChanges)
{
    QSignalSpy icons(&host, &test::TestStatusNotifierHost::newIcon);
    QSignalSpy toolTips(&host, &test::TestStatusNotifierHost::newToolTip);
    container->session().startMonitoring();
    holdLevel(5);
    itemNow();
    ASSERT_EQ(container->menuBar().statusSymbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_GE(icons.count(), 1);
    EXPECT_GE(toolTips.count(), 1);

    // Head down until the readout shows; then the same whole degrees, sample after sample.
    holdDown(0.4, 60.0, [this] { return container->menuBar().tiltText().has_value(); });
    holdDown(0.4, 30.0, [] { return false; });
    ASSERT_TRUE(container->menuBar().tiltText().has_value());
    const QVariantMap down = itemNow();
    const qsizetype iconsBefore = icons.count();
    const qsizetype toolTipsBefore = toolTips.count();
    const QString tilt = *container->menuBar().tiltText();
    holdDown(0.4, 20.0, [] { return false; });
    ASSERT_EQ(container->menuBar().tiltText(), tilt);
    const QVariantMap steady = itemNow();
    EXPECT_EQ(icons.count(), iconsBefore) << "a steady tilt sent the icon again";
    EXPECT_EQ(toolTips.count(), toolTipsBefore);

    // What the host reads is the label with its badge, and the spoken title.
    for (const QImage& image : test::trayImages(steady.value(QStringLiteral("IconPixmap")))) {
        EXPECT_TRUE(sameIcon(image, expectedIcon(image.width()))) << "at " << image.width() << " px";
    }
    const auto toolTip = test::trayToolTip(steady.value(QStringLiteral("ToolTip")));
    ASSERT_TRUE(toolTip.has_value());
    EXPECT_EQ(toolTip->title, spokenTitle());

    // Stopping changes both once more.
    container->session().stopMonitoring();
    test::settle();
    itemNow();
    EXPECT_GT(icons.count(), iconsBefore);
    EXPECT_GT(toolTips.count(), toolTipsBefore);
    EXPECT_EQ(trayIcon().toolTip(), QStringLiteral("Stelvane \u2014 not monitoring"));
}

TEST_F(TrayItemTest, ActivatingTheItemOpensThePanel)
{
    QSignalSpy activations(&trayIcon(), &QSystemTrayIcon::activated);
    const QDBusMessage reply = host.activate(item, 40, 10);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    if (activations.isEmpty()) {
        ASSERT_TRUE(activations.wait(busLimitMs));
    }
    EXPECT_EQ(activations.first().value(0).value<QSystemTrayIcon::ActivationReason>(), QSystemTrayIcon::Trigger);
    ASSERT_TRUE(QTest::qWaitFor([this] { return scenes.host().tray()->panel() != nullptr; }, busLimitMs));
    EXPECT_TRUE(scenes.host().tray()->panel()->isVisible());
}

TEST_F(TrayItemTest, TheMenuListsTheCommandsAndAClickRunsOne)
{
    const QString menu = itemNow().value(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    const QList<test::TrayMenuEntry> entries = host.menuEntries(item, menu);
    QStringList labels;
    for (const auto& entry : entries) {
        labels.append(entry.label);
    }
    EXPECT_EQ(labels,
        (QStringList{QStringLiteral("Start Monitoring"), QStringLiteral("Stelvane Dashboard"),
            QStringLiteral("Calibrate\u2026"), QStringLiteral("Settings\u2026"), QStringLiteral("Stelvane Help"),
            QStringLiteral("Show Welcome\u2026"), QStringLiteral("Quit")}));
    ASSERT_FALSE(entries.isEmpty());

    const QDBusMessage reply = host.click(item, menu, entries.first().id);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return container->session().isMonitoring(); }, busLimitMs));
}

} // namespace
} // namespace stelvane

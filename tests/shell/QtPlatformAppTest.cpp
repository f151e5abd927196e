/*
 * Drives QtPlatformApp with real widgets: prepareWindow() makes a window known to it, after which
 * a policy change swaps the window's type and activate() picks one to raise. The bus connection
 * passed in was never opened, so these tests run without a tray host.
 */
#include "app/shell/QtPlatformApp.h"
#include "shared/SchemePalette.h"

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

// A connection that was never opened: no bus, so no tray host.
QDBusConnection noBus()
{
    return QDBusConnection(QStringLiteral("stelvane-no-bus"));
}

TEST(QtPlatformApp, AccessoryKeepsPreparedWindowsOutOfTheTaskbarAndShown)
{
    QtPlatformApp app(noBus());
    EXPECT_FALSE(app.hasTrayHost());
    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::regular);

    QWidget shown;
    QDialog dialog;
    app.prepareWindow(shown);
    app.prepareWindow(dialog);
    shown.show();
    EXPECT_EQ(shown.windowType(), Qt::Window);

    app.setActivationPolicy(ActivationPolicy::accessory);
    EXPECT_EQ(shown.windowType(), Qt::Tool);
    // Qt hides a visible widget when its window flags change, so staying visible means it was
    // shown again. The dialog keeps its type and, never having been shown, must stay hidden.
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_FALSE(dialog.isVisible());

    // A window prepared later gets the hint before it is first shown.
    QWidget later;
    app.prepareWindow(later);
    EXPECT_EQ(later.windowType(), Qt::Tool);

    app.setActivationPolicy(ActivationPolicy::regular);
    EXPECT_EQ(shown.windowType(), Qt::Window);
    EXPECT_EQ(later.windowType(), Qt::Window);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(later.isVisible());
}

TEST(QtPlatformApp, ActivationRaisesTheWindowShownMostRecently)
{
    QtPlatformApp app(noBus());
    QWidget first;
    QWidget second;
    app.prepareWindow(first);
    app.prepareWindow(second);
    first.show();
    second.show();
    first.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));

    // Hiding and showing makes second the latest one shown while first was the last one activated
    // explicitly, so activate() has to go by the order of showing.
    second.hide();
    second.show();
    app.activate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&second));
    EXPECT_TRUE(app.isActive());

    // Changing the policy shows both again and keeps the front one in front.
    first.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    app.setActivationPolicy(ActivationPolicy::accessory);
    app.activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &second);
}

TEST(QtPlatformApp, PutsThePlatformPaletteBack)
{
    const QPalette original = QApplication::palette();
    QtPlatformApp app(noBus());
    EXPECT_EQ(app.platformPalette(), original);

    app.setPalette(schemePalette(ColorScheme::dark));
    EXPECT_EQ(QApplication::palette(), schemePalette(ColorScheme::dark));

    // An empty optional stands for the platform's own palette, which has to survive the dark one
    // set before.
    app.setPalette(std::nullopt);
    EXPECT_EQ(QApplication::palette(), original);
}

} // namespace

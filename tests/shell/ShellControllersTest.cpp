/*
 * Tests the controllers that turn settings into platform calls, against a fake app that counts
 * palette changes, policy changes, activations, starts and quits. The counts matter as much as the
 * final state, because applying what is already in force must not touch the platform again. For
 * the appearance, the controller works with a provider that knows the chosen scheme, the desktop's
 * preference and the platform palette, and it installs a palette or goes back to the platform's
 * own. For a relaunch, the recorded arguments are read back by the option parser.
 */
#include "app/shell/ActivationPolicyController.h"
#include "app/shell/AppearanceController.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/Relauncher.h"
#include "shared/AppearanceProvider.h"
#include "shared/SchemePalette.h"
#include "tests/shell/FakePlatformApp.h"
#include "tests/support/FakeDesktopScheme.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

using test::FakeDesktop;
using test::FakePlatformApp;

TEST(ActivationPolicy, MenuBarOnlySetsThePolicyOnceAndSwitchingItOffActivates)
{
    FakePlatformApp app;
    ActivationPolicyController controller(app);

    // The app starts out regular, so switching the mode off changes nothing and must not take the
    // focus.
    controller.apply(false);
    EXPECT_EQ(app.policyChanges, 0);
    EXPECT_EQ(app.activations, 0);

    controller.apply(true);
    controller.apply(true);
    EXPECT_EQ(app.policy, ActivationPolicy::accessory);
    EXPECT_EQ(app.policyChanges, 1);
    EXPECT_EQ(app.activations, 0);

    controller.apply(false);
    EXPECT_EQ(app.policy, ActivationPolicy::regular);
    EXPECT_EQ(app.policyChanges, 2);
    // Only the way back to regular activates the app; the two calls that asked for the accessory
    // policy left this count at zero.
    EXPECT_EQ(app.activations, 1);
}

TEST(ActivationPolicy, WithoutATrayHostTheAppStaysRegularUntilOneAppears)
{
    FakePlatformApp app;
    app.trayHost = false;
    ActivationPolicyController controller(app);

    // The wish is kept although it can't be met yet. When the host appears below, the policy
    // follows without another call to apply.
    controller.apply(true);
    EXPECT_EQ(app.policy, ActivationPolicy::regular);
    EXPECT_EQ(app.policyChanges, 0);

    app.changeTrayHost(true);
    EXPECT_EQ(app.policy, ActivationPolicy::accessory);

    // The host going away is not the user's doing: regular again, without taking the focus.
    app.changeTrayHost(false);
    EXPECT_EQ(app.policy, ActivationPolicy::regular);
    EXPECT_EQ(app.activations, 0);

    // A host appearing while the setting is off changes nothing.
    controller.apply(false);
    app.changeTrayHost(true);
    EXPECT_EQ(app.policy, ActivationPolicy::regular);
    // The two changes are accessory when the host came and regular when it went. Switching the
    // setting off and the host's second arrival add none.
    EXPECT_EQ(app.policyChanges, 2);
}

// A platform palette of the given lightness that is not Fusion's, so the two can be told apart.
QPalette platformPalette(ColorScheme scheme)
{
    // Qt works out the whole palette from this one colour. The lightness is about 40 for the dark
    // colour and 238 for the light one, well to either side of the limit of 128 in isDark.
    return QPalette(scheme == ColorScheme::dark ? QColor(0x20, 0x24, 0x30) : QColor(0xF4, 0xF0, 0xE8));
}

// No palette gives false even on a dark platform, so this says whether a dark palette was
// installed, not whether the app looks dark.
bool isDark(const std::optional<QPalette>& palette)
{
    return palette && palette->color(QPalette::Window).lightness() < 128;
}

// Holds a controller with everything it depends on. The fake app and desktop are declared first,
// so they are destroyed after the provider and controller that use them.
struct AppearanceFixture {
    explicit AppearanceFixture(ColorScheme platform, std::optional<ColorScheme> desktopPreference = std::nullopt)
    {
        // The platform palette and the desktop's preference are set before the provider is made.
        // It sees them as the state at start-up, unlike a later desktop.set(), which is a live
        // change.
        app.platform = platformPalette(platform);
        desktop.scheme = desktopPreference;
        provider = std::make_unique<AppearanceProvider>(&desktop, app.platform);
        controller = std::make_unique<AppearanceController>(app, *provider);
    }

    FakePlatformApp app;
    FakeDesktop desktop;
    std::unique_ptr<AppearanceProvider> provider;
    std::unique_ptr<AppearanceController> controller;
};

TEST(Appearance, ApplyingWhatIsInForceChangesNothing)
{
    AppearanceFixture f(ColorScheme::light);
    f.controller->apply(AppearanceMode::system);
    EXPECT_EQ(f.app.paletteChanges, 0);
    EXPECT_EQ(f.provider->chosenScheme(), std::nullopt);

    f.controller->apply(AppearanceMode::light);
    EXPECT_EQ(f.provider->chosenScheme(), ColorScheme::light);
    // An explicit choice installs its palette even though the platform is already light. Only the
    // system mode leaves the platform's own in place.
    EXPECT_EQ(f.app.installedPalette, schemePalette(ColorScheme::light));
    f.controller->apply(AppearanceMode::light);
    EXPECT_EQ(f.app.paletteChanges, 1);

    // Back to the system: the platform's own palette agrees, so it comes back.
    f.controller->apply(AppearanceMode::system);
    f.controller->apply(AppearanceMode::system);
    EXPECT_EQ(f.app.installedPalette, std::nullopt);
    // One change installed the light palette and one removed it; the repeated call for the system
    // mode adds none.
    EXPECT_EQ(f.app.paletteChanges, 2);
}

TEST(Appearance, DarkInstallsTheDarkPalette)
{
    AppearanceFixture f(ColorScheme::light);
    f.controller->apply(AppearanceMode::dark);
    EXPECT_EQ(f.provider->effectiveScheme(), ColorScheme::dark);
    EXPECT_TRUE(isDark(f.app.installedPalette));
    EXPECT_EQ(f.app.installedPalette, schemePalette(ColorScheme::dark));
}

TEST(Appearance, SystemFollowsTheDesktopLiveWhileAChosenSchemeIgnoresIt)
{
    AppearanceFixture f(ColorScheme::light);
    f.controller->apply(AppearanceMode::system);

    f.desktop.set(ColorScheme::dark);
    EXPECT_TRUE(isDark(f.app.installedPalette));
    f.desktop.set(ColorScheme::light);
    EXPECT_EQ(f.app.installedPalette, std::nullopt);
    // Dark installs a palette, and the return to light removes it because the platform agrees
    // again: two changes.
    EXPECT_EQ(f.app.paletteChanges, 2);

    f.controller->apply(AppearanceMode::light);
    const int before = f.app.paletteChanges;
    f.desktop.set(ColorScheme::dark);
    EXPECT_EQ(f.app.paletteChanges, before);
    EXPECT_EQ(f.app.installedPalette, schemePalette(ColorScheme::light));
}

TEST(Appearance, ThePlatformPaletteStaysOnlyWhileItAgreesWithTheSystem)
{
    struct Row {
        const char* name;
        ColorScheme platform;
        std::optional<ColorScheme> desktop;
        std::optional<ColorScheme> installed; // nothing: the platform's own
    };
    // A palette is installed only when the desktop states a preference that differs from the
    // platform's lightness. Without a preference, or with a matching one, the platform's palette
    // stays and the change count is zero.
    const Row rows[] = {
        {"light platform, no preference", ColorScheme::light, std::nullopt, std::nullopt},
        {"dark platform, no preference", ColorScheme::dark, std::nullopt, std::nullopt},
        {"light platform, desktop prefers dark", ColorScheme::light, ColorScheme::dark, ColorScheme::dark},
        {"dark platform, desktop prefers light", ColorScheme::dark, ColorScheme::light, ColorScheme::light},
        {"dark platform, desktop prefers dark", ColorScheme::dark, ColorScheme::dark, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Made at start-up, before anything is applied.
        AppearanceFixture f(row.platform, row.desktop);
        f.controller->apply(AppearanceMode::system);
        const std::optional<QPalette> expected
            = row.installed ? std::optional(schemePalette(*row.installed)) : std::nullopt;
        EXPECT_EQ(f.app.installedPalette, expected);
        EXPECT_EQ(f.app.paletteChanges, row.installed ? 1 : 0);
    }
}

// The new copy's command line is read by the real option parser: a launch in the background
// opens no window and leaves nothing to take the focus.
TEST(Relaunch, StartsTheProgramAfterExitInTheAskedModeAndQuits)
{
    const struct {
        const char* name;
        RelaunchMode mode;
        QStringList arguments;
        bool background;
    } rows[] = {
        {"in front", RelaunchMode::inFront, {}, false},
        {"in the background", RelaunchMode::inBackground, {QStringLiteral("--background")}, true},
    };
    // The space in the path checks that the program is handed over as one item and isn't split
    // like a shell command.
    const QString program = QStringLiteral("/opt/Stel vane/bin/stelvane");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatformApp app;
        Relauncher relauncher(app, program);
        EXPECT_TRUE(relauncher.relaunchApplication(row.mode));
        ASSERT_EQ(app.starts.size(), 1);
        EXPECT_EQ(app.starts[0].program, program);
        EXPECT_EQ(app.starts[0].arguments, row.arguments);
        // The parser expects the program name first, as on a real command line, so it is put
        // before the recorded arguments.
        const auto options = parseLaunchOptions(QStringList{program} + app.starts[0].arguments);
        ASSERT_TRUE(options.has_value());
        EXPECT_EQ(options->action, LaunchOptions::Action::run);
        EXPECT_EQ(options->background, row.background);
        EXPECT_EQ(app.quits, 1);
    }
}

TEST(Relaunch, AFailedStartLogsOneLineAndKeepsTheAppRunning)
{
    // The two ways to fail differ in starts. A refused start still counts as one attempt, while a
    // relative or empty program is turned down before anything is started.
    struct Row {
        const char* name;
        QString program;
        std::optional<QString> failure;
        int starts;
    };
    const Row rows[] = {
        {"start fails", QStringLiteral("/usr/bin/stelvane"), QStringLiteral("Resource temporarily unavailable"), 1},
        {"relative program", QStringLiteral("stelvane"), std::nullopt, 0},
        {"empty program", QString(), std::nullopt, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatformApp app;
        app.startFailure = row.failure;
        Relauncher relauncher(app, row.program);
        // Capturing begins just before the relaunch, so the line counted below comes from that
        // call.
        test::LogCapture log;
        EXPECT_FALSE(relauncher.relaunchApplication());
        EXPECT_EQ(app.starts.size(), row.starts);
        EXPECT_EQ(app.quits, 0);
        const QStringList logged = log.messagesIn("global.orrowin.stelvane.mac.app");
        // Both counts are needed: one message in total, and that one in the app's category. A
        // second line in any other category would fail the first check.
        ASSERT_EQ(log.messages().size(), 1);
        ASSERT_EQ(logged.size(), 1);
        // Only a start that was tried has a reason from the platform to quote; the other rows
        // check just that one line was logged.
        if (row.failure) {
            EXPECT_TRUE(logged[0].contains(*row.failure));
        }
    }
}

} // namespace

/*
 * Drives the About pane through its widgets and checks what it shows for the bundle's version, the
 * update checker's state and the two update switches. The fixture joins a settings stage, an
 * update stage and a kit environment; open() builds the pane from them and shows it. A test puts
 * the starting state in place before open(), then clicks widgets or makes the update stage answer,
 * fail, offer or install, and reads labels, visibility and stored settings back. Widgets are
 * looked up by object name, so those names are part of what the tests hold fixed.
 */
#include "app/settings/AboutSettingsPane.h"

#include "app/foundation/MemoryDefaults.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/update/UpdateBanner.h"
#include "tests/settings/SettingsStage.h"
#include "tests/support/QStringPrinter.h"
#include "tests/update/UpdateStage.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace stelvane {
namespace {

constexpr Date start{800'000'000.0};

// Wraks the given key and value elements in the XML that BundleInfo::parse reads; the body must
// hold complete pairs, since it goes into the dict unchanged.
QByteArray plist(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body
        + "</dict>\n</plist>\n";
}

TEST(AboutVersionTextTest, TakesEachValueThatIsTextElseAnEmDash)
{
    struct Row {
        const char* name;
        // None stands for a program without a bundle, which differs from a bundle that parses but
        // lacks a value.
        std::optional<QByteArray> file;
        QString expected;
    };
    const Row rows[] = {
        {"both",
            plist("<key>CFBundleShortVersionString</key><string>1.4.2</string>"
                  "<key>CFBundleVersion</key><string>87</string>"),
            QStringLiteral("Version 1.4.2 (87)")},
        {"no build", plist("<key>CFBundleShortVersionString</key><string>1.4.2</string>"),
            QStringLiteral("Version 1.4.2 (\u2014)")},
        {"a build that is not text",
            plist("<key>CFBundleShortVersionString</key><string>1.4.2</string>"
                  "<key>CFBundleVersion</key><integer>87</integer>"),
            QStringLiteral("Version 1.4.2 (\u2014)")},
        {"no bundle", std::nullopt, QStringLiteral("Version \u2014 (\u2014)")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<BundleInfo> info = row.file ? BundleInfo::parse(*row.file) : std::nullopt;
        // Parsing must succeed for every row with a file, so that a dash in those rows comes from
        // the single missing or non-text value and not from a bundle rejected as a whole.
        ASSERT_EQ(info.has_value(), row.file.has_value());
        EXPECT_EQ(AboutSettingsPane::versionText(info), row.expected);
    }
}

// The settings model's own base; a base, so the settings exist before the stage.
struct MemorySuite {
    MemoryDefaults suite;
};

// The pane over the real settings model and the real update checker, both over fakes.
class AboutSettingsPaneTest : public ::testing::Test, protected MemorySuite, protected test::SettingsStage {
protected:
    AboutSettingsPaneTest()
        : test::SettingsStage(suite, start)
    {
    }

    AboutSettingsPane& open(QByteArray bundle = plist("<key>CFBundleShortVersionString</key><string>1.0.0</string>"
                                                      "<key>CFBundleVersion</key><string>42</string>"))
    {
        pane = std::make_unique<AboutSettingsPane>(*model, updates.checker(), kit, BundleInfo::parse(bundle));
        pane->resize(500, 460);
        pane->show();
        // Lets the events that show() queued run, so that tests query a pane that has been laid
        // out.
        QApplication::processEvents();
        return *pane;
    }

    template <class W = QWidget>
    W& find(const char* name) const
    {
        // Searches the whole tree below the pane and matches both the object name and the type W,
        // so a widget that changes its class is not found either.
        auto* found = pane->findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return *found;
    }
    // isVisibleTo asks whether the widget would show if the pane did. A widget inside a hidden
    // container therefore counts as hidden, while the state of the window itself doesn't matter.
    bool shown(const char* name) const { return find(name).isVisibleTo(pane.get()); }
    QPushButton& checkButton() const { return find<QPushButton>("checkForUpdates"); }
    // Returns the text even while the label is hidden, so tests that care about visibility check
    // shown("updateStatus") as well.
    QString status() const { return find<QLabel>("updateStatus").text(); }

    KitEnvironment kit;
    test::UpdateStage updates;
    // Declared last so that it is destroyed first, before the kit and the update stage it was
    // built from.
    std::unique_ptr<AboutSettingsPane> pane;
};

TEST_F(AboutSettingsPaneTest, NeverCheckedShowsTheButtonAlone)
{
    open();
    EXPECT_EQ(find<QLabel>("aboutTitle").text(), QStringLiteral("Stelvane for Linux"));
    EXPECT_EQ(find<QLabel>("versionText").text(), QStringLiteral("Version 1.0.0 (42)"));
    EXPECT_TRUE(find<QLabel>("versionText").textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(find<QLabel>("aboutDescription").text(),
        QStringLiteral("A gentle desk-wellness coach that reads head motion from a head tracker or a recording. "
                       "Privacy-first: no analytics, no microphone or camera \u2014 ever."));
    EXPECT_EQ(find<QLabel>("updateExplanation").text(),
        QStringLiteral("Once a day Stelvane downloads one small file from updates.stelvane.test to see the latest "
                       "version. The request carries nothing about you or your computer, and it waits while a "
                       "session is running."));
    EXPECT_TRUE(shown("checkForUpdates"));
    EXPECT_TRUE(checkButton().isEnabled());
    EXPECT_EQ(checkButton().text(), QStringLiteral("Check for Updates"));
    EXPECT_FALSE(shown("updateStatus"));
    EXPECT_FALSE(shown("updateBanner"));
}

TEST_F(AboutSettingsPaneTest, ABuildWithoutAnUpdateHostSaysItDoesNotCheckAndLeavesTheSwitchesOut)
{
    // Cleared before open(), which is where this test first asks the stage for its checker.
    updates.endpoint = {};
    open();
    EXPECT_FALSE(shown("checkForUpdates"));
    EXPECT_TRUE(shown("updateStatus"));
    EXPECT_EQ(status(), QStringLiteral("This build of Stelvane doesn’t check for updates."));
    EXPECT_FALSE(shown("updateToggles"));
    EXPECT_FALSE(shown("updateBanner"));

    // Asked anyway, the checker fetches nothing and the line stays.
    pane->checkForUpdates();
    // Running the due work first keeps the next check from passing merely because a fetch was
    // still queued.
    updates.scheduler.runDue();
    EXPECT_FALSE(updates.pendingFetch);
    EXPECT_EQ(updates.checker().phase(), UpdateChecker::Phase::idle);
    EXPECT_EQ(status(), QStringLiteral("This build of Stelvane doesn’t check for updates."));
}

TEST_F(AboutSettingsPaneTest, ACheckHeldBackShowsCheckingUntilTheCheckerIsIdleAgain)
{
    open();
    checkButton().click();
    EXPECT_EQ(checkButton().text(), QStringLiteral("Checking…"));
    EXPECT_FALSE(checkButton().isEnabled());
    // A second click cannot start a second check.
    checkButton().click();

    // The answer offers the version already running, 1.0.0, so the check ends with the up-to-date
    // line and no banner takes the button's place.
    updates.answerFetch(test::UpdateStage::Release{.version = test::UpdateStage::runningVersion}.bytes());
    EXPECT_EQ(checkButton().text(), QStringLiteral("Check for Updates"));
    EXPECT_TRUE(checkButton().isEnabled());
    EXPECT_EQ(status(), QStringLiteral("Stelvane 1.0.0 is up to date."));
    EXPECT_TRUE(shown("updateStatus"));
}

TEST_F(AboutSettingsPaneTest, AFailureMessageReplacesTheLastCheckedLine)
{
    // 2026-05-10 14:40 in Berlin.
    updates.defaults.setDate(UpdateChecker::lastCheckedKey, Date{800'109'600.0});
    open();
    EXPECT_EQ(status(), QStringLiteral("Last checked May 10, 2026, 2:40 PM"));
    EXPECT_TRUE(shown("updateStatus"));

    // The pane is already open here, so the new text also shows that it follows the checker
    // without being rebuilt.
    updates.failToReach();
    EXPECT_EQ(status(), QStringLiteral("Couldn’t reach updates.stelvane.test to check for updates. Try again later."));
}

TEST_F(AboutSettingsPaneTest, AWaitingUpdateReplacesTheButtonAndTheStatusLine)
{
    // The failure gives the pane a status line to lose. Without it, the line would be hidden from
    // the start and its absence after the offer would prove nothing.
    updates.failToReach();
    open();
    ASSERT_TRUE(shown("updateStatus"));
    updates.offer();
    EXPECT_TRUE(shown("updateBanner"));
    EXPECT_FALSE(shown("checkForUpdates"));
    EXPECT_FALSE(shown("updateStatus"));
    EXPECT_EQ(find<UpdateBanner>("updateBanner").content()->title, QStringLiteral("Stelvane 2.0.0 is available"));

    // With an empty path to failure, a default Result counts as installed, as the next assertion
    // confirms; the banner must then stay instead of giving way to the check button.
    updates.install(QStringLiteral("/updates/Stelvane-2.0.0.tar.xz"), UpdateInstall::Result{});
    ASSERT_TRUE(updates.checker().installedVersion());
    EXPECT_TRUE(shown("updateBanner"));
    EXPECT_FALSE(shown("checkForUpdates"));
}

TEST_F(AboutSettingsPaneTest, CheckingOffGreysInstallingWithoutChangingIt)
{
    // Installing is switched on before the pane opens, so that the test can tell a box that is
    // merely disabled from one that was also unchecked.
    configure([](AppSettings& s) { s.autoInstallUpdates = true; });
    open();
    auto& autoCheck = find<QCheckBox>("autoCheckUpdates");
    auto& autoInstall = find<QCheckBox>("autoInstallUpdates");
    ASSERT_TRUE(autoCheck.isChecked());
    ASSERT_TRUE(autoInstall.isEnabled());

    autoCheck.click();
    EXPECT_FALSE(store.settings().autoCheckUpdates);
    // Only the enabled state follows the checking switch. The tick and the stored value stay true,
    // so switching checking on again brings back the earlier choice.
    EXPECT_FALSE(autoInstall.isEnabled());
    EXPECT_TRUE(autoInstall.isChecked());
    EXPECT_TRUE(store.settings().autoInstallUpdates);

    autoCheck.click();
    EXPECT_TRUE(autoInstall.isEnabled());
    // click() does nothing on a disabled box, so the stored value turning false also proves that
    // the box works again.
    autoInstall.click();
    EXPECT_FALSE(store.settings().autoInstallUpdates);
}

TEST_F(AboutSettingsPaneTest, ABundleWithoutABuildVersionShowsADash)
{
    // The table at the top calls versionText directly; this goes through parsing and the label,
    // with CFBundleVersion left out.
    open(plist("<key>CFBundleShortVersionString</key><string>1.4.2</string>"));
    EXPECT_EQ(find<QLabel>("versionText").text(), QStringLiteral("Version 1.4.2 (—)"));
}

} // namespace
} // namespace stelvane

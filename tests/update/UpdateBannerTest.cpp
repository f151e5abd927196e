/*
 * Checks the update banner in three stages: the content worked out from a checker's state, the
 * layout of that content, and the live widget in a column. A Stage scripts what the checker finds
 * and how an installation goes. UpdateBannerState::of then takes a snapshot of the checker, and
 * updateBannerContent turns it into texts and one action, or into nothing when there is no update
 * to show. The widget tests place the banner on the same kind of Stage, click its button and look
 * at the phase, the opened pages and the relaunches that follow.
 */
#include "app/update/UpdateBanner.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/support/QStringPrinter.h"
#include "tests/update/UpdateStage.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace stelvane {
namespace {

using Stage = test::UpdateStage;
using Action = UpdateBannerAction;

// What assistive technology reads of `widget`.
QString spoken(QWidget& widget, QAccessible::Text text)
{
    // A widget without an accessible element yields an empty string, so a comparison with the
    // expected words fails instead of dereferencing null.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&widget);
    return element ? element->text(text) : QString();
}

// The blank line between the two paragraphs matters: the expected subtitle joins them with a
// single space, as "Faster history. Gentler cues."
const QString notes = QStringLiteral("Faster history.\n\nGentler cues.");
const QString downloadedFile = QStringLiteral("/updates/stelvane-update-1/Stelvane-2.0.0.tar.xz");
const QString sessionWarning = QStringLiteral("Installing restarts Stelvane and ends this session.");

void offered(Stage& stage)
{
    stage.offer({.notes = notes});
}

// The offer has to come first, since an installation needs an available update to work on. Both
// steps are scripted to succeed: the download yields a file and the default Result stands for an
// installation without a failure.
void installed(Stage& stage)
{
    offered(stage);
    stage.install(downloadedFile, UpdateInstall::Result{});
}

// The defaults describe an installable update with notes and no session running, so a row names
// just what differs from that. A row that expects no banner sets shown to false, and its other
// expectations are then not looked at.
struct BannerRow {
    const char* name;
    std::function<void(Stage&)> prepare;
    // What the checker reads is changed past it, for a state it never reaches by itself.
    std::function<void(UpdateBannerState&)> adjust = {};
    bool shown = true;
    QString title = QStringLiteral("Stelvane 2.0.0 is available");
    std::optional<QString> subtitle = QStringLiteral("Faster history. Gentler cues.");
    Action action = Action::downloadAndInstall;
    QString actionTitle = QStringLiteral("Download & Install");
    AccessibleText accessibility = {.name = QStringLiteral("Download & Install")};
    std::optional<QString> caption = std::nullopt;
};

TEST(UpdateBannerContentTest, FollowsTheCheckersState)
{
    // Shared by the two rows that lead to the download page. The hint tells a listener that the
    // button opens a page, which its title alone does not say.
    const AccessibleText getTheUpdate{
        .name = QStringLiteral("Get the Update"), .hint = QStringLiteral("Opens the Stelvane download page")};
    const BannerRow rows[] = {
        {.name = "nothing to show", .prepare = [](Stage&) {}, .shown = false},
        {.name = "up to date",
            .prepare = [](Stage& s) { s.offer({.version = Stage::runningVersion}); },
            .shown = false},
        {.name = "available", .prepare = offered},
        {.name = "not installable during a session: never the session warning",
            .prepare =
                [](Stage& s) {
                    // The update can't be installed from here, so the button only opens a page and
                    // ends no session. That is why no caption is expected although a session is
                    // active.
                    s.offer({.installable = false, .notes = notes});
                    s.sessionActive = true;
                },
            .action = Action::getTheUpdate,
            .actionTitle = QStringLiteral("Get the Update"),
            .accessibility = getTheUpdate},
        {.name = "a build without a key: the download page, never the session warning",
            .prepare =
                [](Stage& s) {
                    s.publicKey.clear();
                    offered(s);
                    s.sessionActive = true;
                },
            .action = Action::getTheUpdate,
            .actionTitle = QStringLiteral("Get the Update"),
            .accessibility = getTheUpdate},
        {.name = "installable during a session",
            .prepare =
                [](Stage& s) {
                    offered(s);
                    s.sessionActive = true;
                },
            .caption = sessionWarning},
        {.name = "during a session, a failure's message takes the warning's place",
            .prepare =
                [](Stage& s) {
                    offered(s);
                    s.sessionActive = true;
                    // The second argument stays empty because a failed download never gets as far
                    // as an installation. There is room for one caption, and the failure's message
                    // wins over the session warning; the button stays, so the user can try again.
                    s.install(std::unexpected(InstallFailure::download), std::nullopt);
                },
            .caption = QStringLiteral("Couldn’t download the update. The download page is open instead.")},
        {.name = "checking with an update available, during a session",
            .prepare =
                [](Stage& s) {
                    offered(s);
                    s.sessionActive = true;
                    // Without a scripted answer the fetch stays open, which holds the checker in
                    // its checking phase. The update found earlier is still available, so the
                    // banner stays up and shows the busy state in place of its button.
                    s.fetchAnswer.reset();
                    s.checker().check(true);
                },
            .action = Action::busy,
            .actionTitle = {},
            .accessibility = {.name = QStringLiteral("Checking for updates…")},
            .caption = QStringLiteral("Checking for updates…")},
        {.name = "downloading",
            .prepare =
                [](Stage& s) {
                    offered(s);
                    // An empty download answer leaves the download running, so the row sees the
                    // state in the middle of the work.
                    s.install(std::nullopt, std::nullopt);
                },
            .action = Action::busy,
            .actionTitle = {},
            .accessibility = {.name = QStringLiteral("Downloading Stelvane 2.0.0…")},
            .caption = QStringLiteral("Downloading Stelvane 2.0.0…")},
        {.name = "working without a status text",
            .prepare = offered,
            .adjust =
                [](UpdateBannerState& state) {
                    // The phase alone makes the banner busy. With no status text there is no
                    // caption either, and the spoken name falls back to "Working" so that the
                    // indicator is not left nameless.
                    state.phase = UpdateChecker::Phase::installing;
                    state.statusText.reset();
                },
            .action = Action::busy,
            .actionTitle = {},
            .accessibility = {.name = QStringLiteral("Working")}},
        {.name = "no notes: the title alone", .prepare = [](Stage& s) { s.offer(); }, .subtitle = std::nullopt},
        {.name = "installed and held back",
            .prepare = installed,
            .title = QStringLiteral("Stelvane 2.0.0 is installed"),
            .subtitle = QStringLiteral("Restart Stelvane to finish updating."),
            .action = Action::restart,
            .actionTitle = QStringLiteral("Restart Now"),
            .accessibility = {.name = QStringLiteral("Restart Now")}},
        {.name = "installed during a session",
            .prepare =
                [](Stage& s) {
                    // A restart would end the session, so the caption warns of it, in other words
                    // than before an installation.
                    installed(s);
                    s.sessionActive = true;
                },
            .title = QStringLiteral("Stelvane 2.0.0 is installed"),
            .subtitle = QStringLiteral("Restart Stelvane to finish updating."),
            .action = Action::restart,
            .actionTitle = QStringLiteral("Restart Now"),
            .accessibility = {.name = QStringLiteral("Restart Now")},
            .caption = QStringLiteral("Restarting ends this session.")},
    };
    for (const BannerRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh Stage for each row keeps a session, a failure or an installed version from
        // reaching the next one.
        Stage stage;
        row.prepare(stage);
        // The snapshot is taken after prepare has run, and adjust changes this copy, not the
        // checker behind it.
        UpdateBannerState state = UpdateBannerState::of(stage.checker());
        if (row.adjust) {
            row.adjust(state);
        }
        const std::optional<UpdateBannerContent> content = updateBannerContent(state);
        // An ASSERT, since a mismatch would leave the lines below reading content that isn't
        // there. It ends the whole test, so later rows are not run.
        ASSERT_EQ(content.has_value(), row.shown);
        if (!content) {
            continue;
        }
        EXPECT_EQ(content->title, row.title);
        EXPECT_EQ(content->subtitle, row.subtitle);
        EXPECT_EQ(content->action, row.action);
        EXPECT_EQ(content->actionTitle, row.actionTitle);
        EXPECT_EQ(content->actionAccessibility, row.accessibility);
        EXPECT_EQ(content->caption, row.caption);
    }
}

TEST(UpdateBannerContentTest, LongNotesShowOneSummarisedLineOverAtMostFourLines)
{
    // Nine paragraphs of 55 characters and three of 56 make 663 without the line breaks, enough to
    // fill the subtitle's lines at a width of 288.
    QString paragraphs;
    for (int i = 1; i <= 12; ++i) {
        paragraphs += QStringLiteral("Paragraph %1 tells of one more thing this release mends.\n\n").arg(i);
    }
    Stage stage;
    stage.offer({.notes = paragraphs});
    const auto content = updateBannerContent(UpdateBannerState::of(stage.checker()));
    ASSERT_TRUE(content && content->subtitle);
    EXPECT_FALSE(content->subtitle->contains(u'\n'));
    EXPECT_LE(content->subtitle->size(), UpdateManifest::notesSummaryLength);

    // The layout takes the button's size as a plain argument, so it can be measured here without a
    // widget.
    const QSizeF button(120, 22);
    const UpdateBannerLayout narrow = updateBannerLayout(*content, 288, button);
    EXPECT_EQ(narrow.subtitle.lineCount(), UpdateBannerLayout::subtitleLines);
    // The lines wrap, so the fourth ends the text shown, the header grows to hold them all and
    // the button sits below it.
    EXPECT_GE(narrow.header.height(), narrow.title.size().height() + narrow.subtitle.size().height());
    EXPECT_GE(narrow.action.top(), narrow.header.bottom());
    // The counterpart: 15 characters need one line, so the line count follows the text and is not
    // a fixed reserve of four.
    const UpdateBannerContent shortNotes{.title = content->title, .subtitle = QStringLiteral("Faster history.")};
    EXPECT_EQ(updateBannerLayout(shortNotes, 288, button).subtitle.lineCount(), 1);
}

// The banner in a column between two labels, as a host lays it out.
class UpdateBannerTest : public ::testing::Test {
protected:
    // The banner is not added here but in place(), so that a test can first bring the checker into
    // the state the banner is to be built on.
    UpdateBannerTest()
    {
        column = new QVBoxLayout(&host);
        column->setSpacing(14);
        column->addWidget(new QLabel(QStringLiteral("above")));
    }

    // Call it once per test. The width is fixed before the window is shown, and the pending events
    // are handled before returning, so callers see a column that has been laid out. The host owns
    // the banner; the reference is good as long as the fixture.
    UpdateBanner& place()
    {
        banner = new UpdateBanner(kit, stage.checker());
        column->addWidget(banner);
        column->addWidget(new QLabel(QStringLiteral("below")));
        host.setFixedWidth(320);
        host.show();
        QApplication::processEvents();
        return *banner;
    }

    int contentHeight() const { return column->totalHeightForWidth(320); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // host deletes the banner while the checker and the kit it was built with still exist.
    KitEnvironment kit;
    Stage stage;
    QWidget host;
    QVBoxLayout* column = nullptr;
    UpdateBanner* banner = nullptr;
};

TEST_F(UpdateBannerTest, WithNothingToShowItTakesNoSpaceAndAppearsInPlace)
{
    // The same two labels at the same spacing, but without a banner, give the height to compare
    // with.
    QWidget bare;
    auto* bareColumn = new QVBoxLayout(&bare);
    bareColumn->setSpacing(14);
    bareColumn->addWidget(new QLabel(QStringLiteral("above")));
    bareColumn->addWidget(new QLabel(QStringLiteral("below")));

    UpdateBanner& shown = place();
    EXPECT_FALSE(shown.isVisible());
    EXPECT_EQ(contentHeight(), bareColumn->totalHeightForWidth(320));

    // The banner is already in place and refresh() is not called, so it has to follow the
    // checker's changes by itself.
    offered(stage);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_GT(contentHeight(), bareColumn->totalHeightForWidth(320) + 14);
    QPushButton* button = shown.actionButton();
    ASSERT_TRUE(button);
    // Written as it stands, not as a mnemonic.
    EXPECT_EQ(button->text(), QStringLiteral("Download && Install"));
    EXPECT_EQ(spoken(*button, QAccessible::Name), QStringLiteral("Download & Install"));
    EXPECT_TRUE(button->isVisible());

    // The same button goes and comes back as the checker works; no widget is made anew.
    stage.install(std::nullopt, std::nullopt);
    // While the checker is busy, actionButton() answers null although the button object lives on;
    // the pointer taken earlier shows that it is merely hidden.
    EXPECT_EQ(shown.actionButton(), nullptr);
    EXPECT_FALSE(button->isVisible());
    ASSERT_TRUE(shown.busyIndicator());
    EXPECT_EQ(spoken(*shown.busyIndicator(), QAccessible::Name), QStringLiteral("Downloading Stelvane 2.0.0…"));
}

TEST_F(UpdateBannerTest, DownloadAndInstallStartsTheInstallation)
{
    offered(stage);
    UpdateBanner& shown = place();
    ASSERT_TRUE(shown.actionButton());
    shown.actionButton()->click();
    // Read straight after the click: the phase changes within the call, before any answer to the
    // download.
    EXPECT_EQ(stage.checker().phase(), UpdateChecker::Phase::downloading);
    EXPECT_TRUE(stage.opened.isEmpty());
}

TEST_F(UpdateBannerTest, GetTheUpdateOpensTheDownloadPage)
{
    stage.offer({.installable = false});
    UpdateBanner& shown = place();
    ASSERT_TRUE(shown.actionButton());
    EXPECT_EQ(shown.actionButton()->text(), QStringLiteral("Get the Update"));
    EXPECT_EQ(
        spoken(*shown.actionButton(), QAccessible::Description), QStringLiteral("Opens the Stelvane download page"));
    shown.actionButton()->click();
    // The click leads to the page alone: the phase stays idle because no download was started.
    EXPECT_EQ(stage.opened, QList<QUrl>{QUrl(QStringLiteral("https://updates.stelvane.test/products/stelvane/mac/"))});
    EXPECT_EQ(stage.checker().phase(), UpdateChecker::Phase::idle);
}

TEST_F(UpdateBannerTest, RestartNowRelaunchesWhileAnUpdateIsInstalled)
{
    installed(stage);
    // The installation relaunched at once; the fake stayed, so the card offers it again.
    ASSERT_EQ(stage.relaunches.size(), 1);
    UpdateBanner& shown = place();
    ASSERT_TRUE(shown.actionButton());
    EXPECT_EQ(shown.actionButton()->text(), QStringLiteral("Restart Now"));
    stage.sessionActive = true;
    // sessionActive is a plain flag that announces nothing when it changes, so the banner has to
    // be told to read its state again.
    shown.refresh();
    EXPECT_EQ(shown.content()->caption, QStringLiteral("Restarting ends this session."));
    shown.actionButton()->click();
    EXPECT_EQ(stage.relaunches.size(), 2);
    EXPECT_EQ(stage.relaunches.last(), RelaunchMode::inFront) << "the user is at the app";
}

} // namespace
} // namespace stelvane

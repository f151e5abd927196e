/*
 * Drives the dashboard through its models and reads back what its widgets show. A test calibrates,
 * connects or stores sessions in a DashboardWorld, builds a view on it and compares texts,
 * visibility and enabled states. Session time moves only with the virtual scheduler, while samples
 * carry timestamps from the fixture's own clock, so hold advances both by the same step. Changes
 * of the session reach the widgets through a coalesced refresh, so tests call
 * DashboardWorld::settle before they read them. The later tests look at column widths, text
 * heights, refresh counts and paint events.
 */
#include "app/screens/monitoring/DashboardView.h"
#include "app/screens/monitoring/CoalescedRefresh.h"
#include "app/screens/monitoring/DashboardParts.h"
#include "app/screens/monitoring/DashboardTexts.h"
#include "app/screens/monitoring/DashboardToolbar.h"
#include "app/screens/monitoring/LiveSessionStrip.h"
#include "app/screens/monitoring/RecentSessionRow.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/ConnectionStatusPill.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/ScoreRing.h"
#include "app/ui_kit/StatCard.h"
#include "tests/screens/DashboardWorld.h"

#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace stelvane {
namespace {

using test::DashboardWorld;

// Stands where a figure has no value yet, such as the live strip's score after only ten seconds.
const QString dash = QStringLiteral("\u2014");

QString spoken(QWidget& widget, QAccessible::Text text)
{
    // Without an accessible interface the result is an empty string, so the caller's comparison
    // fails with a readable mismatch instead of a crash.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&widget);
    return element ? element->text(text) : QString();
}

class DashboardViewTest : public ::testing::Test {
protected:
    // The tiles' "title: value / caption" in order.
    QStringList tileTexts(const DashboardView& view) const
    {
        // A tile without a caption still gets the " / " with nothing after it, so each tile gives
        // exactly one entry in the same form.
        QStringList texts;
        for (const StatCard* tile : view.tiles()) {
            const StatCardContent& content = tile->content();
            texts << content.title + QStringLiteral(": ") + content.value + QStringLiteral(" / ")
                    + content.caption.value_or(QString());
        }
        return texts;
    }
    // Monitoring from the readiness card, `seconds` of a level head on the virtual clock.
    void startAndHoldLevel(DashboardView& view, double seconds)
    {
        // Calibration and a headset both come before the click: without the first the readiness
        // button asks for calibration, without the second it is disabled, and monitoring would not
        // start.
        world.calibrate();
        world.connectHeadset();
        view.readinessButton().click();
        hold(seconds);
    }
    // Sends one level sample per half second, the scheduler moving before the sample arrives:
    // hold(15) delivers 30. A length that isn't a multiple of 0.5 is rounded up, so 0.7 takes two
    // steps.
    void hold(double seconds)
    {
        for (double held = 0; held < seconds; held += 0.5) {
            world.scheduler.advanceSeconds(0.5);
            sampleClock += 0.5;
            world.motion.deliver(PitchSample{.pitch = 0.0, .gravityZ = -1.0, .timestamp = sampleClock});
        }
        DashboardWorld::settle();
    }

    DashboardWorld world;
    // Carries on from one hold to the next, so timestamps keep rising: ten seconds take it from
    // 100.0 to 110.0, and the next hold starts there.
    double sampleClock = 100.0;
};

TEST_F(DashboardViewTest, StartControlsHintsAndHardwareTextFollowTheSessionState)
{
    struct Row {
        const char* name;
        // Runs after the view and its toolbar exist, so a row shows that they follow a change and
        // don't merely read the state when they are built.
        std::function<void(DashboardWorld&)> arrange;
        QString action;
        QString actionToolTip;
        bool actionEnabled;
        QString readinessTitle;
        bool readinessEnabled;
        QString hint;
        // No value means that the text must be hidden; otherwise it must be visible with exactly
        // these words.
        std::optional<QString> hardware;
    };
    // The world's motion comes from a head tracker, so what is missing is said in its words.
    const QString calibrateHint = QStringLiteral("Calibrate once to start monitoring.");
    const QString connectHint = QStringLiteral("Start a head tracker that sends \u201CUDP over network\u201D poses to "
                                               "127.0.0.1:4242, or replay a recording with --motion-replay.");
    const QString portBusy
        = QStringLiteral("Can't listen for a head tracker on 127.0.0.1:4242. Is another program using the port?");
    // The opening sentence of the hardware text. What to do about it follows: the connect hint, or
    // the busy port when that is the cause.
    const QString noMotion = QStringLiteral("No head motion detected. ");
    const Row rows[] = {
        {"uncalibrated", [](DashboardWorld&) {}, QStringLiteral("Calibrate"),
            QStringLiteral("Calibrate your neutral posture before monitoring"), true, QStringLiteral("Calibrate"), true,
            calibrateHint, noMotion + connectHint},
        {"calibrated and disconnected", [](DashboardWorld& w) { w.calibrate(); }, QStringLiteral("Start"), connectHint,
            false, QStringLiteral("Start Monitoring"), false, connectHint, noMotion + connectHint},
        {"ready",
            [](DashboardWorld& w) {
                w.calibrate();
                w.connectHeadset();
            },
            QStringLiteral("Start"), QStringLiteral("Start monitoring"), true, QStringLiteral("Start Monitoring"), true,
            QStringLiteral("Monitoring runs quietly in the background \u2014 your audio keeps playing."), std::nullopt},
        {"motion access refused",
            [](DashboardWorld& w) {
                // Setting the availability announces nothing, so the session is told to derive its
                // state again. The expected texts are those of the plain disconnected row.
                w.calibrate();
                w.motion.currentAvailability = MotionAvailability::permissionDenied;
                w.session->updateConnectionState();
            },
            QStringLiteral("Start"), connectHint, false, QStringLiteral("Start Monitoring"), false, connectHint,
            noMotion + connectHint},
        {"the tracker's port held by another program",
            [](DashboardWorld& w) {
                // Calibrated first, since without a calibration the screen would offer Calibrate
                // whatever the tracker's port does.
                w.calibrate();
                w.holdTrackerPort();
            },
            QStringLiteral("Start"), portBusy, false, QStringLiteral("Start Monitoring"), false, portBusy,
            noMotion + portBusy},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A world of its own for each row, so that no calibration, connection or running session
        // is left over from the row before.
        DashboardWorld w;
        auto view = w.makeView();
        // The caller owns the toolbar. Declared after the view, it is destroyed before the view
        // and the world.
        std::unique_ptr<DashboardToolbar> toolbar(view->makeToolbar());
        row.arrange(w);
        DashboardWorld::settle();

        EXPECT_EQ(toolbar->actionButton().text(), row.action);
        EXPECT_EQ(toolbar->actionButton().toolTip(), row.actionToolTip);
        EXPECT_EQ(toolbar->actionButton().isEnabled(), row.actionEnabled);
        EXPECT_EQ(toolbar->calibrateButton().text(), QStringLiteral("Calibrate"));
        EXPECT_EQ(toolbar->pill().state(), w.session->connectionState());
        EXPECT_EQ(view->readinessButton().content().title, row.readinessTitle);
        EXPECT_EQ(view->readinessButton().isEnabled(), row.readinessEnabled);
        EXPECT_EQ(view->readinessHint().text(), row.hint);
        // isVisibleTo asks whether the text would show if the view did. The view is never shown
        // here, so isVisible would be false in all rows.
        EXPECT_EQ(view->hardwareText().isVisibleTo(view.get()), row.hardware.has_value());
        if (row.hardware) {
            EXPECT_EQ(view->hardwareText().text(), *row.hardware);
        }
        EXPECT_EQ(view->checkAgainButton().toolTip(),
            QStringLiteral("Re-check whether the head tracker on 127.0.0.1:4242 is reporting head motion"));
        EXPECT_TRUE(view->checkAgainButton().isVisibleTo(view.get()));

        // Both Calibrate controls open the calibration window when there is no calibration.
        toolbar->actionButton().click();
        view->readinessButton().click();
        toolbar->calibrateButton().click();
        // Uncalibrated, all three clicks ask for a calibration. Otherwise the first two start
        // monitoring or meet a disabled button, and only the toolbar's own Calibrate button
        // counts, giving 1.
        const int expected = row.action == QStringLiteral("Calibrate") ? 3 : 1;
        EXPECT_EQ(w.calibrateRequests, expected);
    }
}

TEST_F(DashboardViewTest, TheReadinessHintsNameTheDesktopsShortcuts)
{
    // The button's content comes from a free function of two flags, so the hints can be checked
    // without building a view.
    EXPECT_EQ(dashboardReadinessButton(false, false).content.shortcutHint, QStringLiteral("Ctrl+Shift+C"));
    EXPECT_EQ(dashboardReadinessButton(true, true).content.shortcutHint, QStringLiteral("Ctrl+R"));
}

TEST_F(DashboardViewTest, WithoutHistoryEveryFigureIsEmpty)
{
    auto view = world.makeView();
    // No history gives no score at all, which is not the same as a score of 0.
    EXPECT_EQ(view->scoreRing().score(), std::nullopt);
    EXPECT_EQ(view->scoreRing().label(), QStringLiteral("Today"));
    EXPECT_EQ(view->scoreSubtitle().text(), QStringLiteral("No sessions yet"));
    // Sums over nothing are shown as zero, while averages and streaks have nothing to report and
    // show a dash.
    EXPECT_EQ(tileTexts(*view),
        (QStringList{
            QStringLiteral("Weekly posture score: \u2014 / This week"),
            QStringLiteral("Monitored: 0m / Today"),
            QStringLiteral("Nudges: 0 / Today"),
            QStringLiteral("Streak: \u2014 / Start one today"),
            QStringLiteral("Best streak: \u2014 / Days in a row"),
            QStringLiteral("Est. added neck load: \u2014 / No sessions yet"),
        }));
    EXPECT_TRUE(view->emptyRecentCard().isVisibleTo(view.get()));
    EXPECT_FALSE(view->recentCard().isVisibleTo(view.get()));
}

TEST_F(DashboardViewTest, TodayAndTheWeekFillTheScoreAndTheTiles)
{
    auto view = world.makeView();
    // The view already exists, so the figures have to arrive by a refresh. The first session is
    // today's and reads back in the tiles: 30 minutes, a good share of 0.8 as 80%, 3 nudges, a
    // load of 8.0 as +~3 kg. The second falls in the week before and supplies the 50%.
    world.store({
        DashboardWorld::stored(DashboardWorld::berlinAt(20, 9), 30, 0.8, 3, 8.0),
        DashboardWorld::stored(DashboardWorld::berlinAt(13, 9), 30, 0.5),
    });
    EXPECT_EQ(view->scoreRing().score(), 80);
    EXPECT_EQ(view->scoreSubtitle().text(), QStringLiteral("Today"));
    EXPECT_EQ(tileTexts(*view),
        (QStringList{
            QStringLiteral("Weekly posture score: 80% / vs. 50% last week"),
            QStringLiteral("Monitored: 30m / Today"),
            QStringLiteral("Nudges: 3 / Today"),
            QStringLiteral("Streak: 1 day / Day streak"),
            QStringLiteral("Best streak: 1 day / Days in a row"),
            QStringLiteral("Est. added neck load: +~3 kg / Average above neutral today"),
        }));
    EXPECT_EQ(view->tiles()[0]->content().trend, StatTrend::up);
}

TEST_F(DashboardViewTest, StreakTiles)
{
    struct Row {
        const char* name;
        QList<int> days; // of June, each with one session at nine
        QString value;
        QString caption;
        QString symbol;
    };
    // Today is the 20th. In the last row the 19th has no session and is bridged as a rest day, but
    // it isn't counted: the 17th and 18th make 2 days, not 3.
    const Row rows[] = {
        {"one day", {20}, QStringLiteral("1 day"), QStringLiteral("Day streak"), QStringLiteral("flame.fill")},
        {"two days", {19, 20}, QStringLiteral("2 days"), QStringLiteral("Day streak"), QStringLiteral("flame.fill")},
        {"kept by a rest day", {17, 18}, QStringLiteral("2 days"), QStringLiteral("A rest day kept your streak"),
            QStringLiteral("snowflake")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DashboardWorld w;
        auto view = w.makeView();
        QList<PostureSession> sessions;
        for (const int day : row.days) {
            sessions.append(DashboardWorld::stored(DashboardWorld::berlinAt(day, 9), 20, 0.9));
        }
        w.store(sessions);
        // The streak is the fourth tile, in the order that tileTexts lists them.
        const StatCardContent& streak = view->tiles()[3]->content();
        EXPECT_EQ(streak.value, row.value);
        EXPECT_EQ(streak.caption, row.caption);
        EXPECT_EQ(streak.systemImage, row.symbol);
    }
}

TEST_F(DashboardViewTest, RecentRowsAndTheirDividers)
{
    auto view = world.makeView();
    // Row and divider widgets exist even when there is no session for them and are then hidden, so
    // the visible ones are counted and not the length of the list.
    const auto visibleCount = [&view](const auto& widgets) {
        return std::ranges::count_if(widgets, [&view](const QWidget* w) { return w->isVisibleTo(view.get()); });
    };
    world.store({DashboardWorld::stored(DashboardWorld::berlinAt(20, 9), 20, 1.0, 0, 5.4)});
    EXPECT_EQ(visibleCount(view->recentRows()), 1);
    EXPECT_EQ(visibleCount(view->recentDividers()), 0);
    EXPECT_FALSE(view->emptyRecentCard().isVisibleTo(view.get()));
    // No nudges and no load above the head's own: neither the bell nor the load, but the chevron.
    RecentSessionRow& quiet = *view->recentRows()[0];
    EXPECT_FALSE(quiet.nudges().isVisibleTo(&quiet));
    EXPECT_FALSE(quiet.addedLoad().isVisibleTo(&quiet));
    EXPECT_TRUE(quiet.chevron().isVisibleTo(&quiet));
    EXPECT_EQ(spoken(quiet, QAccessible::Name), world.model->sessionAccessibilityLabel(quiet.session()));
    EXPECT_EQ(spoken(quiet, QAccessible::Description), QStringLiteral("Opens the full session detail"));

    // Hours 10 to 15 add six sessions to the one already stored. Of the seven only the newest five
    // get a row, with four dividers between them.
    QList<PostureSession> more;
    for (int hour = 10; hour < 16; ++hour) {
        more.append(DashboardWorld::stored(DashboardWorld::berlinAt(19, hour), 20, 0.7, 2, 7.0));
    }
    world.store(more);
    EXPECT_EQ(visibleCount(view->recentRows()), 5);
    EXPECT_EQ(visibleCount(view->recentDividers()), 4);
    const RecentSessionRow& newest = *view->recentRows()[0];
    EXPECT_EQ(newest.session().startDate, DashboardWorld::berlinAt(20, 9));
    // The second row is the latest session of the 19th. Its load of 7.0 shows as +~2 kg, while the
    // 5.4 of the first row showed none.
    const RecentSessionRow& busy = *view->recentRows()[1];
    EXPECT_TRUE(busy.nudges().isVisibleTo(&busy));
    EXPECT_EQ(busy.nudges().text(), QStringLiteral("2"));
    EXPECT_EQ(busy.addedLoad().text(), QStringLiteral("+~2 kg"));
    EXPECT_EQ(busy.ring().score(), 70);
}

TEST_F(DashboardViewTest, ARowOpensItsSessionByClickOrKey)
{
    auto view = world.makeView();
    world.store({DashboardWorld::stored(DashboardWorld::berlinAt(20, 9), 20, 0.9),
        DashboardWorld::stored(DashboardWorld::berlinAt(20, 8), 20, 0.9)});
    QSignalSpy opened(view.get(), &DashboardView::sessionActivated);
    RecentSessionRow& first = *view->recentRows()[0];
    RecentSessionRow& second = *view->recentRows()[1];
    // The view was never shown or laid out, so the row gets a size that the click at (20, 20)
    // surely falls into.
    first.resize(400, 64);
    QTest::mouseClick(&first, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClick(&second, Qt::Key_Return);
    QTest::keyClick(&second, Qt::Key_Space);
    QTest::keyClick(&second, Qt::Key_A);
    // Four inputs but three signals: the click, Return and Space open a session, the letter A
    // doesn't. An assertion, because the lines below index into the recorded signals.
    ASSERT_EQ(opened.count(), 3);
    EXPECT_EQ(opened[0][0].value<QUuid>(), first.session().id);
    EXPECT_EQ(opened[1][0].value<QUuid>(), second.session().id);
    EXPECT_EQ(first.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(DashboardViewTest, TheGreetingShowsANameWithMarkupLiterally)
{
    world.model->setDisplayName([] { return std::optional<QString>(QStringLiteral("<b>Ann</b> &amp;")); });
    auto view = world.makeView();
    EXPECT_EQ(view->greeting().text(), QStringLiteral("Ready when you are, <b>Ann</b> &amp;"));
    // An empty function means no name, and the greeting then loses its comma too. The view is
    // refreshed by hand before the text is read again.
    world.model->setDisplayName({});
    view->refresh();
    EXPECT_EQ(view->greeting().text(), QStringLiteral("Ready when you are"));
}

TEST_F(DashboardViewTest, CheckAgainRunsTheHookThenTheConnectionStateThenTheRefresh)
{
    auto view = world.makeView();
    world.calibrate();
    QStringList order;
    world.model->setOnRecheckHardware([&] {
        order << QStringLiteral("hook");
        // A headset that just started reporting, and a session another writer stored.
        world.motion.currentAvailability = MotionAvailability::available;
        world.container->mainContext().insert(DashboardWorld::stored(DashboardWorld::berlinAt(20, 9), 20, 1.0));
        (void)world.container->mainContext().save();
    });
    // All three handlers append to one list, which thus records the order of the calls. The hook
    // has to come first, because it changes the availability from which the connection state is
    // derived.
    QObject::connect(world.session.get(), &MacSessionManager::connectionStateChanged, view.get(),
        [&] { order << QStringLiteral("connection"); });
    QObject::connect(
        world.model.get(), &DashboardViewModel::changed, view.get(), [&] { order << QStringLiteral("model"); });
    view->checkAgainButton().click();
    // Compared before settle: hook and both signals must have run within the click itself. The
    // widgets are read only after settle.
    EXPECT_EQ(order, (QStringList{QStringLiteral("hook"), QStringLiteral("connection"), QStringLiteral("model")}));
    DashboardWorld::settle();
    EXPECT_EQ(world.session->connectionState(), AppConnectionState::ready());
    EXPECT_FALSE(view->hardwareText().isVisibleTo(view.get()));
    EXPECT_TRUE(view->recentRows()[0]->isVisibleTo(view.get()));
}

TEST_F(DashboardViewTest, EveryShowingReDerivesTheConnectionState)
{
    world.calibrate();
    auto view = world.makeView();
    // Show and hide events and the layout happen as usual, but no window appears on the desktop.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    view->hide();
    // Changes of availability are not announced; showing the screen asks again.
    world.motion.currentAvailability = MotionAvailability::available;
    // Still the old state, although motion is available by now: nothing has asked since the view
    // was last shown.
    EXPECT_EQ(world.session->connectionState(), AppConnectionState::disconnected());
    view->show();
    EXPECT_EQ(world.session->connectionState(), AppConnectionState::ready());
    view->hide();
    // The other direction: a device that went away while the screen was hidden must be noticed as
    // well.
    world.motion.currentAvailability = MotionAvailability::noDevice;
    view->show();
    EXPECT_EQ(world.session->connectionState(), AppConnectionState::disconnected());
}

TEST_F(DashboardViewTest, TileColumnsFollowTheWidth)
{
    auto view = world.makeView();
    QWidget& section = *view->tileGrid().parentWidget();
    // A column needs at least 240 and a gap takes 16, so two columns need 2 * 240 + 16 = 496 and
    // three need 3 * 240 + 2 * 16 = 752. Each limit is tried together with the width one below it.
    for (const auto& [width, columns] : {std::pair{495, 1}, {496, 2}, {751, 2}, {752, 3}}) {
        SCOPED_TRACE(width);
        section.resize(width, section.heightForWidth(width));
        // The section isn't shown, so its layout is activated and given its geometry by hand.
        view->tileGrid().activate();
        view->tileGrid().setGeometry(QRect(0, 0, width, section.height()));
        EXPECT_EQ(view->tileGrid().track().count, columns);
        // Distinct left edges count the columns that the tiles really stand in, independently of
        // the count the grid reports.
        std::set<int> lefts;
        for (const StatCard* tile : view->tiles()) {
            lefts.insert(tile->geometry().left());
        }
        EXPECT_EQ(static_cast<int>(lefts.size()), columns);
        // The tiles share the width.
        EXPECT_EQ(view->tiles()[0]->width(), (width - (columns - 1) * 16) / columns);
    }
}

TEST_F(DashboardViewTest, TheHardwareTextIsAsTallAsItsLinesAtItsCappedWidth)
{
    // Wider than the text's cap, and a sentence that fits the offered width but not the cap.
    world.calibrate();
    // The busy port's message is the sentence whose length the test relies on.
    world.holdTrackerPort();
    auto view = world.makeView(QSize(800, 1400));
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    DashboardWorld::settle();
    const KitTextBlock& text = view->hardwareText();
    ASSERT_TRUE(text.isVisibleTo(view.get()));
    // Narrower than the viewport less 24 on either side, so the cap set the width and not the
    // space on offer.
    EXPECT_LT(text.width(), view->viewport()->width() - 2 * 24);
    // A height worked out for the wider offered width would be that of fewer lines and would cut
    // the last one off.
    EXPECT_GE(text.height(), text.heightForWidth(text.width()));
    EXPECT_GT(text.height(), text.minimumSizeHint().height()) << "two lines at its width";
}

TEST_F(DashboardViewTest, TilesFitUncutAtTheMainWindowsNarrowestDetail)
{
    // A history whose tiles carry the longest texts: a week's comparison, a rest day, a load.
    world.store({DashboardWorld::stored(DashboardWorld::berlinAt(18, 9), 40, 0.62, 12, 13.4),
        DashboardWorld::stored(DashboardWorld::berlinAt(17, 9), 40, 0.7, 0, 9.0),
        DashboardWorld::stored(DashboardWorld::berlinAt(11, 9), 40, 0.5, 0, 9.0)});
    // 860 wide, less the narrowest sidebar and the splitter's line.
    auto view = world.makeView(QSize(860 - 180 - 1, 560));
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    DashboardWorld::settle();
    // Confirms that the history still produces the long caption. With a shorter one the checks
    // below could pass without testing the fit.
    EXPECT_EQ(view->tiles()[3]->content().caption, QStringLiteral("A rest day kept your streak"));
    for (const StatCard* tile : view->tiles()) {
        const StatCardContent& content = tile->content();
        SCOPED_TRACE(content.title.toStdString());
        // Repeats the layout at the tile's real width. A text equal to its content was not cut,
        // and a scale of 1.0 means that it was not shrunk to fit either.
        const StatCardLayout layout = statCardLayout(content, tile->width());
        EXPECT_EQ(layout.titleText.text, content.title);
        EXPECT_EQ(layout.titleText.scale, 1.0);
        EXPECT_EQ(layout.valueText.text, content.value);
        EXPECT_EQ(layout.valueText.scale, 1.0);
        EXPECT_EQ(layout.captionText, content.caption.value_or(QString()));
    }
}

TEST_F(DashboardViewTest, TheLiveStripCountsTheSessionAndStopEndsIt)
{
    auto view = world.makeView();
    startAndHoldLevel(*view, 10);
    ASSERT_TRUE(world.session->isMonitoring());
    EXPECT_TRUE(view->liveStrip().isVisibleTo(view.get()));
    EXPECT_FALSE(view->readinessCard().isVisibleTo(view.get()));
    EXPECT_EQ(view->scoreRing().label(), QStringLiteral("Session"));
    const LiveSessionStrip& strip = view->liveStrip();
    EXPECT_EQ(strip.clock().text(), QStringLiteral("0:10"));
    EXPECT_EQ(strip.postureState().text(), QStringLiteral("Good posture"));
    EXPECT_EQ(strip.nudges().text(), QStringLiteral("0"));
    // Ten seconds are too few for a score, so strip and ring both show none. After 15 more, 25 in
    // all, both report 100.
    EXPECT_EQ(strip.metrics()[0]->metric().value, dash);
    EXPECT_EQ(strip.metrics()[0]->toolTip(), QStringLiteral("Share of this session spent near your neutral"));
    // A screen reader gets the metric's title as the name and its figure as the value, so the two
    // are asked for separately.
    EXPECT_EQ(spoken(*strip.metrics()[0], QAccessible::Name), QStringLiteral("Score"));
    EXPECT_EQ(spoken(*strip.metrics()[0], QAccessible::Value), dash);
    EXPECT_EQ(view->scoreRing().score(), std::nullopt);

    hold(15);
    EXPECT_EQ(strip.metrics()[0]->metric().value, QStringLiteral("100% good"));
    EXPECT_EQ(view->scoreRing().score(), 100);
    EXPECT_EQ(strip.metrics()[1]->metric().value, world.model->currentNeckLoadText());

    // Made while monitoring runs, the toolbar must start out with Stop and not wait for the next
    // change.
    std::unique_ptr<DashboardToolbar> toolbar(view->makeToolbar());
    EXPECT_EQ(toolbar->actionButton().text(), QStringLiteral("Stop"));
    EXPECT_EQ(toolbar->actionButton().toolTip(), QStringLiteral("Stop monitoring"));

    strip.stopButton().click();
    DashboardWorld::settle();
    EXPECT_FALSE(world.session->isMonitoring());
    EXPECT_TRUE(view->readinessCard().isVisibleTo(view.get()));
    EXPECT_EQ(view->scoreRing().label(), QStringLiteral("Today"));
    // The session that just ended is now the only stored one: the first row shows it and the
    // second stays hidden.
    ASSERT_TRUE(view->recentRows()[0]->isVisibleTo(view.get()));
    EXPECT_FALSE(view->recentRows()[1]->isVisibleTo(view.get()));
    EXPECT_EQ(view->recentRows()[0]->ring().score(), 100);
}

TEST_F(DashboardViewTest, ABurstOfSamplesGivesOneRefresh)
{
    int refreshes = 0;
    QObject owner;
    // Counts refreshes with a function of its own and no view, so followDashboard alone decides
    // what is counted.
    CoalescedRefresh refresh([&refreshes] { ++refreshes; }, &owner);
    followDashboard(refresh, *world.model, *world.session);
    world.calibrate();
    world.connectHeadset();
    world.model->startSession();
    // Calibrating, connecting and starting announce changes too; the count begins after them.
    refreshes = 0;
    for (int i = 0; i < 8; ++i) {
        world.scheduler.advanceSeconds(0.5);
        sampleClock += 0.5;
        // The event loop isn't settled between the eight samples, so their changes pile up for the
        // one settle below.
        world.motion.fanout->yield(PitchSample{.pitch = 0.3, .gravityZ = -1.0, .timestamp = sampleClock});
    }
    DashboardWorld::settle();
    // Zero would mean that the samples never reached the screen, more than one that they weren't
    // merged.
    EXPECT_EQ(refreshes, 1);
}

// Counts the paint events each watched widget receives.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // A widget seen for the first time starts at zero, so one that never paints has no
            // entry in the map at all.
            ++painted[watched];
        }
        // False lets the event go on to the widget, which must still paint as usual while it is
        // watched.
        return false;
    }
    std::map<QObject*, int> painted;
};

TEST_F(DashboardViewTest, ATickRepaintsOnlyTheClock)
{
    auto view = world.makeView();
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    startAndHoldLevel(*view, 30);
    // Easings run on the wall clock; end them so that only the tick can repaint.
    view->scoreRing().finishTransition();
    for (StatCard* tile : view->tiles()) {
        tile->finishTransition();
    }
    // Carries out the repaints that ending the easings asked for, before the counter is installed,
    // so they aren't taken for the tick's.
    QCoreApplication::processEvents();

    PaintCounter counter;
    // Takes in children at any depth, but not the view itself.
    const QList<QWidget*> widgets = view->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        widget->installEventFilter(&counter);
    }
    // A second passes without a sample: only the elapsed time moves.
    world.scheduler.advanceSeconds(1.0);
    DashboardWorld::settle();
    // Repaints are requested first and carried out later by the event loop, so it has to run
    // before the counts are read.
    QCoreApplication::processEvents();

    const LineLabel& clock = view->liveStrip().clock();
    EXPECT_GE(counter.painted[const_cast<LineLabel*>(&clock)], 1);
    for (QWidget* widget : widgets) {
        // Ancestors of the clock are let off, since Qt may repaint what lies behind a child along
        // with it. Each other widget is reported by class and name, without stopping at the first.
        if (widget != &clock && !widget->isAncestorOf(&clock) && counter.painted.contains(widget)) {
            ADD_FAILURE() << "repainted: " << widget->metaObject()->className() << " "
                          << widget->objectName().toStdString();
        }
    }
}

} // namespace
} // namespace stelvane

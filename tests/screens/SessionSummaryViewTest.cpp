/*
 * Checks the summary shown for a finished session: its wording, its timed reveal and its buttons.
 * In the view tests earlier sessions are stored first; makeView then stores the finished one,
 * pairs it with that history and gives the view callbacks that hand over the earned celebrations
 * or count presses. Showing the view starts the reveal, and from then on only the fixture's clock
 * moves time, so opacity, offset and glow can be read at chosen moments. Celebrations and the
 * reduced motion setting are put in place before the view is made.
 */
#include "app/screens/monitoring/SessionSummaryView.h"
#include "app/screens/monitoring/RisingRow.h"
#include "app/screens/monitoring/SessionSummaryReveal.h"
#include "app/screens/monitoring/SessionSummaryTexts.h"
#include "app/ui_kit/CelebrationBanner.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/ScoreRing.h"
#include "tests/screen_models/HistoryModelFixture.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using test::berlin;

// A session of `good` and `poor` seconds starting at `start`.
PostureSession sessionOf(Date start, double good, double poor, int nudges = 0, double longestGood = 0)
{
    // The end is derived from the two durations, so the whole session counts as monitored: 1,200
    // and 300 seconds make 25 minutes with a share of 80%.
    return PostureSession{.startDate = start,
        .endDate = start.addingSeconds(good + poor),
        .goodPostureDuration = good,
        .poorPostureDuration = poor,
        .warningCount = nudges,
        .longestGoodStreak = longestGood};
}

TEST(SessionSummaryTexts, VerdictsChangeAtNinetySeventyFiveAndFiftyFive)
{
    // Each threshold is tested from both sides, which shows that 90, 75 and 55 belong to the
    // better verdict.
    const struct {
        int score;
        const char* verdict;
    } rows[] = {
        {100, "Excellent session"},
        {90, "Excellent session"},
        {89, "Solid session"},
        {75, "Solid session"},
        {74, "Room to improve"},
        {55, "Room to improve"},
        {54, "A restless session \u2014 fresh start next time"},
        {0, "A restless session \u2014 fresh start next time"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sessionVerdict(row.score), QString::fromUtf8(row.verdict)) << row.score;
    }
}

TEST(SessionSummaryTexts, SubtitleAndHighlightLines)
{
    EXPECT_EQ(sessionSummarySubtitle(sessionOf(berlin(6, 20, 9), 1200, 300)),
        QStringLiteral("25m monitored \u00B7 80% good posture"));
    // Without measured time the share follows the nudges.
    EXPECT_EQ(sessionSummarySubtitle(sessionOf(berlin(6, 20, 9), 0, 0, 2)),
        QStringLiteral("0m monitored \u00B7 0% good posture"));

    // The shown text is short and the spoken one writes the unit out for screen readers. Both drop
    // the 5 seconds left over from 725.
    EXPECT_EQ(sessionHighlightLine(SessionHighlight::longestCalmStretch(725)),
        (SessionHighlightLine{.text = QStringLiteral("Longest calm stretch yet: 12m."),
            .spoken = QStringLiteral("Longest calm stretch yet: 12 minutes.")}));
    EXPECT_EQ(sessionHighlightLine(SessionHighlight::steadiestThisWeek()),
        (SessionHighlightLine{.text = QStringLiteral("Your steadiest session this week."),
            .spoken = QStringLiteral("Your steadiest session this week.")}));
}

// The summary of a session stored in a temporary history after earlier ones, on virtual time.
class SessionSummaryViewTest : public test::HistoryStoreFixture {
protected:
    // Score 95 without nudges; its 12-minute calm stretch beats the earlier session's 5.
    PostureSession calmStretchSession()
    {
        // The earlier session scores 90, so the new one beats it on score as well as on its
        // stretch; the tests still expect the line about the calm stretch.
        store({sessionOf(berlin(6, 18, 9), 900, 100, 0, 300)});
        return sessionOf(berlin(6, 20, 9), 1140, 60, 0, 720);
    }
    // Score 95 without nudges, too short a calm stretch to count, above the week's 80 and 70.
    PostureSession steadiestSession()
    {
        // The new stretch of 59 seconds does beat the earlier 30, so only its own length keeps it
        // from being named, and the score decides.
        store({sessionOf(berlin(6, 17, 9), 800, 200, 0, 30), sessionOf(berlin(6, 18, 9), 700, 300, 0, 30)});
        return sessionOf(berlin(6, 20, 9), 1140, 60, 0, 59);
    }

    std::unique_ptr<SessionSummaryView> makeView(const PostureSession& session)
    {
        // The finished session is itself part of the history that the view reads, so its
        // comparison must not treat it as an earlier one. Sessions to compare with have to be
        // stored before the view is shown.
        store({session});
        // The callbacks capture the fixture, which outlives the view because each test holds the
        // view in a local pointer.
        auto view = std::make_unique<SessionSummaryView>(kit, m_clock, SessionSummaryStats(session, &m_history),
            m_history.calendar(),
            SessionSummaryView::Actions{
                .loadCelebrations = [this] { return earned; },
                .viewInHistory = [this] { ++viewedInHistory; },
                .done = [this] { ++doneCount; },
            });
        view->resize(SessionSummaryView::idealSize);
        return view;
    }

    QStringList texts(const QWidget& view) const
    {
        QStringList shown;
        // The search goes through all descendants and does not ask whether a block is visible, so
        // a text found here may still be transparent.
        for (const KitTextBlock* block : view.findChildren<KitTextBlock*>()) {
            shown.append(block->text());
        }
        return shown;
    }

    KitEnvironment kit;
    // The callback returns a copy of this list when the view asks for it; tests that leave it
    // empty get no celebrations.
    QList<Celebration> earned;
    int viewedInHistory = 0;
    int doneCount = 0;
};

TEST_F(SessionSummaryViewTest, ANudgeAtExactlyNinetyIsExcellentInTheSingularWithNoHighlight)
{
    // The new session beats this one on both score and stretch, 90 against 50 and 900 seconds
    // against 60, yet with one nudge it is expected to earn no highlight.
    store({sessionOf(berlin(6, 18, 9), 500, 500, 3, 60)});
    auto view = makeView(sessionOf(berlin(6, 20, 9), 900, 100, 1, 900));
    view->show();
    // One second is longer than the whole reveal, so the values below are final ones.
    m_clock.advanceSeconds(1);

    EXPECT_EQ(view->verdict(), QStringLiteral("Excellent session"));
    EXPECT_EQ(view->ring().score(), 90);
    const QStringList shown = texts(*view);
    EXPECT_TRUE(shown.contains(QStringLiteral("Excellent session")));
    // The 1,000 seconds are 16m 40s and read 16m; 900 of them are exactly 90%, the lowest score
    // for this verdict.
    EXPECT_TRUE(shown.contains(QStringLiteral("16m monitored \u00B7 90% good posture")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Stelvane nudged you 1 time to reset.")));
    EXPECT_EQ(view->reveal().highlight(), std::nullopt);
    EXPECT_EQ(view->highlightLine(), nullptr);
    EXPECT_DOUBLE_EQ(view->ringBrightness(), 0);
    EXPECT_EQ(view->minimumSizeHint(), QSize(520, 520));
    EXPECT_EQ(view->sizeHint(), QSize(580, 660));
}

TEST_F(SessionSummaryViewTest, TheRevealBringsCelebrationsThenTheHighlightWhileTheRingGlows)
{
    earned = {Celebration{.value = Celebration::BalancedDay{}}};
    auto view = makeView(calmStretchSession());
    // Building the view must not start the reveal, or part of it could pass before anyone sees it.
    EXPECT_FALSE(view->reveal().hasStarted());
    view->show();

    // 0 s: everything loaded, nothing visible yet; the ring starts to brighten.
    RisingRow* row = view->celebrationsRow();
    ASSERT_NE(row, nullptr);
    const auto* banner = qobject_cast<CelebrationBanner*>(&row->content());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->rows().size(), 1);
    EXPECT_DOUBLE_EQ(view->celebrationsOpacity(), 0);
    // The row starts 6 away from its place and moves to 0 as it fades in.
    EXPECT_DOUBLE_EQ(view->celebrationsOffset(), 6);
    ASSERT_NE(view->highlightLine(), nullptr);
    EXPECT_EQ(view->highlightLine()->text(), QStringLiteral("Longest calm stretch yet: 12m."));
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(view->highlightLine());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(QAccessible::Name), QStringLiteral("Longest calm stretch yet: 12 minutes."));
    EXPECT_DOUBLE_EQ(view->highlightOpacity(), 0);
    // The glow flag is the state aimed for, while the brightness is the animated value following
    // it. Here the flag is on at brightness 0, and at 0.3 s it is already off at full brightness.
    EXPECT_TRUE(view->reveal().ringGlow());
    EXPECT_DOUBLE_EQ(view->ringBrightness(), 0);

    // 0.2 s: the celebrations still wait; the highlight and the glow are part way.
    m_clock.advanceSeconds(0.2);
    EXPECT_DOUBLE_EQ(view->celebrationsOpacity(), 0);
    // Values in mid-animation are only bounded, so the test does not depend on the exact easing
    // curve.
    EXPECT_GT(view->highlightOpacity(), 0.5);
    EXPECT_LT(view->highlightOpacity(), 1);
    EXPECT_GT(view->ringBrightness(), 0.06);
    EXPECT_LT(view->ringBrightness(), SessionSummaryReveal::glowBrightness);

    // 0.3 s: the highlight is in, the glow at its height begins to ease off; the celebrations
    // are on their way up.
    m_clock.advanceSeconds(0.1);
    EXPECT_DOUBLE_EQ(view->highlightOpacity(), 1);
    EXPECT_DOUBLE_EQ(view->ringBrightness(), SessionSummaryReveal::glowBrightness);
    EXPECT_FALSE(view->reveal().ringGlow());
    EXPECT_GT(view->celebrationsOpacity(), 0);
    EXPECT_LT(view->celebrationsOpacity(), 1);
    EXPECT_GT(view->celebrationsOffset(), 0);
    EXPECT_LT(view->celebrationsOffset(), 6);
    EXPECT_TRUE(row->content().isHidden()) << "a picture of the banner fades in";

    // 0.6 s: all in place and nothing left to run.
    m_clock.advanceSeconds(0.3);
    EXPECT_DOUBLE_EQ(view->celebrationsOpacity(), 1);
    EXPECT_DOUBLE_EQ(view->celebrationsOffset(), 0);
    EXPECT_FALSE(row->content().isHidden()) << "then the banner itself takes its place";
    EXPECT_DOUBLE_EQ(view->highlightOpacity(), 1);
    EXPECT_DOUBLE_EQ(view->ringBrightness(), 0);
    // An empty queue shows that the finished animations stopped asking the clock for further
    // steps.
    EXPECT_EQ(m_clock.pendingCount(), 0u);
}

TEST_F(SessionSummaryViewTest, UnderReduceMotionEverythingShowsAtOnceAndTheRingNeverGlows)
{
    // Set before the view is made, so that the reveal finds it on when it starts.
    kit.reduceMotion().setOn(true);
    earned = {Celebration{.value = Celebration::BalancedDay{}}};
    auto view = makeView(steadiestSession());
    view->show();

    EXPECT_EQ(view->reveal().highlight(), SessionHighlight::steadiestThisWeek());
    ASSERT_NE(view->highlightLine(), nullptr);
    EXPECT_EQ(view->highlightLine()->text(), QStringLiteral("Your steadiest session this week."));
    EXPECT_DOUBLE_EQ(view->highlightOpacity(), 1);
    EXPECT_DOUBLE_EQ(view->celebrationsOpacity(), 1);
    EXPECT_DOUBLE_EQ(view->celebrationsOffset(), 0);
    EXPECT_FALSE(view->reveal().ringGlow());
    EXPECT_DOUBLE_EQ(view->ringBrightness(), 0);
    // The clock was never advanced, so the final state came from show() alone and no animation was
    // scheduled.
    EXPECT_EQ(m_clock.pendingCount(), 0u);
}

TEST_F(SessionSummaryViewTest, ClosingMidRevealLeavesNothingToRun)
{
    earned = {Celebration{.value = Celebration::BalancedDay{}}};
    auto view = makeView(calmStretchSession());
    view->show();
    m_clock.advanceSeconds(0.1);
    // Without work still pending at this point, the check after the view is gone would prove
    // nothing.
    ASSERT_GT(m_clock.pendingCount(), 0u);
    // Destroying the view has to cancel its scheduled steps.
    view.reset();
    EXPECT_EQ(m_clock.pendingCount(), 0u);
    // Any step left behind would now run against the destroyed view, so the clock is moved past
    // the end of the reveal.
    m_clock.advanceSeconds(1);
}

TEST_F(SessionSummaryViewTest, NothingEarnedLeavesNoBannerRow)
{
    auto view = makeView(calmStretchSession());
    view->show();
    EXPECT_TRUE(view->reveal().celebrations().isEmpty());
    // No row is created at all, so an empty one cannot leave a gap in the layout.
    EXPECT_EQ(view->celebrationsRow(), nullptr);
    EXPECT_EQ(view->findChild<CelebrationBanner*>(), nullptr);
}

TEST_F(SessionSummaryViewTest, ReturnIsDoneWhereverTheFocusIsAndViewInHistoryRunsItsAction)
{
    auto view = makeView(steadiestSession());
    view->show();
    // The key goes to the view itself here, with no button chosen by the test.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(doneCount, 1);

    view->viewInHistoryButton().setFocus();
    // With the focus on the other button, the keypad's Enter still has to mean done. The history
    // counter staying at 0 shows that the focused button did not take the key.
    QTest::keyClick(&view->viewInHistoryButton(), Qt::Key_Enter);
    EXPECT_EQ(doneCount, 2);
    EXPECT_EQ(viewedInHistory, 0);

    // A click is the way to run this action, and it must not count as done as well.
    view->viewInHistoryButton().click();
    EXPECT_EQ(viewedInHistory, 1);
    EXPECT_EQ(doneCount, 2);
}

} // namespace
} // namespace stelvane

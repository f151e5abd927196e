/*
 * Checks the History screen as its user meets it: the rows, the empty state, the mode picker, the
 * delete confirmation and the wording of rows and hints. Most tests store their sessions first and
 * then call build(), which puts the model, the view and the toolbar over them. Rows are read
 * through the list's item model and its roles rather than from pixels, and questions to the user
 * end in the fake dialogs. The wording tests call the text functions directly and need no view.
 */
#include "app/screens/history/HistoryView.h"

#include "app/model/DailyPostureSummary.h"
#include "app/screens/history/HistoryDayList.h"
#include "app/screens/history/HistoryDayListModel.h"
#include "app/screens/history/HistoryRowTexts.h"
#include "app/screens/history/HistoryToolbar.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/screen_models/HistoryModelFixture.h"
#include "tests/ui_kit/FakeDialogs.h"
#include "tests/ui_kit/FakeFilePanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <limits>
#include <memory>

namespace stelvane::test {

namespace {

using namespace Qt::StringLiterals;

// The screen is made by build() and not in SetUp(), so that a test decides what the store holds
// when the model is created. The members below stay null until then.
class HistoryViewTest : public HistoryModelFixture {
protected:
    void build()
    {
        model = makeModel();
        // The view keeps references to the kit and the model, so it is built after the model and,
        // being declared later, destroyed before it.
        view = std::make_unique<HistoryView>(kit, *model);
        view->resize(600, 500);
        toolbar.reset(view->makeToolbar(dialogs, files));
    }

    // Headers and sessions share one flat column, so a row number counts both, and isHeader()
    // tells them apart. These helpers need build() to have run, since they go through the view.
    QAbstractItemModel& rows() const { return *view->dayList().model(); }
    QString rowText(int row) const { return rows().index(row, 0).data(Qt::AccessibleTextRole).toString(); }
    bool isHeader(int row) const { return rows().index(row, 0).data(HistoryDayListModel::isHeaderRole).toBool(); }
    QUuid rowId(int row) const { return rows().index(row, 0).data(HistoryDayListModel::sessionIdRole).toUuid(); }

    KitEnvironment kit;
    FakeDialogs dialogs;
    FakeFilePanel files;
    std::unique_ptr<HistoryViewModel> model;
    std::unique_ptr<HistoryView> view;
    std::unique_ptr<HistoryToolbar> toolbar;
};

TEST_F(HistoryViewTest, WithoutSessionsBothModesShowTheEmptyStateAndOnlyTheImportStaysUsable)
{
    build();
    for (const HistoryViewMode mode : {HistoryViewMode::list, HistoryViewMode::calendar}) {
        // The mode is set on the model because the picker's buttons are disabled here.
        model->setViewMode(mode);
        EXPECT_TRUE(view->showsEmptyState());
        EXPECT_FALSE(toolbar->listModeButton().isEnabled());
        EXPECT_FALSE(toolbar->calendarModeButton().isEnabled());
        EXPECT_FALSE(toolbar->deleteAllButton().isEnabled());
        EXPECT_FALSE(toolbar->exportBackupAction().isEnabled());
        EXPECT_FALSE(toolbar->exportCSVAction().isEnabled());
        EXPECT_TRUE(toolbar->importBackupAction().isEnabled());
        EXPECT_TRUE(toolbar->backupMenuButton().isEnabled());
    }
    // Disabled controls ignore click() and trigger(), so neither a question nor a save panel may
    // appear.
    toolbar->deleteAllButton().click();
    toolbar->exportBackupAction().trigger();
    toolbar->exportCSVAction().trigger();
    EXPECT_TRUE(dialogs.open.empty());
    EXPECT_TRUE(files.saveRequests.isEmpty());

    // A session recorded elsewhere shows at the next appearance.
    storeQuietly({sessionAt(berlin(6, 20, 9))});
    // The view has not been shown before this. Showing it is what makes it pick up the session
    // stored since build().
    view->show();
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_TRUE(toolbar->deleteAllButton().isEnabled());
    EXPECT_TRUE(toolbar->exportCSVAction().isEnabled());
    // The loop left the mode at calendar, and it survives the time spent in the empty state.
    EXPECT_TRUE(toolbar->calendarModeButton().isChecked());
}

TEST_F(HistoryViewTest, SessionsFallUnderTheirDayNewestFirst)
{
    // Today's two sessions last 1800 and 2100 seconds, together 3900, which the header shows as 1h
    // 5m.
    const PostureSession todayEarly = sessionAt(berlin(6, 20, 8), 1800);
    const PostureSession todayLate = sessionAt(berlin(6, 20, 11), 2100);
    // This session starts at 23:50 and runs for 20 minutes, past midnight. It belongs to the day
    // it started on, so it falls under Yesterday.
    const PostureSession yesterday = sessionAt(berlin(6, 19, 23, 50), 1200);
    const PostureSession older = sessionAt(berlin(6, 10, 7));
    // The sessions go in out of order, so the rows can only come out newest first if the screen's
    // side sorts them.
    storeQuietly({todayEarly, older, todayLate, yesterday});
    build();

    // Three day headers and four sessions make seven rows.
    ASSERT_EQ(rows().rowCount(), 7);
    const bool headers[] = {true, false, false, true, false, true, false};
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(isHeader(row), headers[row]) << row;
    }
    EXPECT_EQ(rowText(0), QStringLiteral("Today, 2 sessions \u00B7 1h 5m \u00B7 75%"));
    EXPECT_EQ(rowId(1), todayLate.id);
    EXPECT_EQ(rowId(2), todayEarly.id);
    EXPECT_TRUE(rowText(3).startsWith(QStringLiteral("Yesterday, 1 session \u00B7 ")));
    EXPECT_EQ(rowId(4), yesterday.id);
    EXPECT_TRUE(rowText(5).startsWith(model->dayTitle(older.startDate)));
    EXPECT_EQ(rowText(6), model->sessionAccessibilityLabel(older));
    EXPECT_EQ(rows().index(2, 0).data(Qt::AccessibleDescriptionRole).toString(),
        QStringLiteral("Opens the full session detail"));
}

TEST_F(HistoryViewTest, AClickOrReturnOnASessionRowAsksForItsDetailAndAHeaderAsksNothing)
{
    const PostureSession session = sessionAt(berlin(6, 20, 9));
    storeQuietly({session});
    build();
    view->show();
    QSignalSpy activated(view.get(), &HistoryView::sessionActivated);
    HistoryDayList& list = view->dayList();

    // An item view receives its mouse events on the viewport, and visualRect() is in the
    // viewport's coordinates, so the clicks go there and not to the list itself. Row 0 is the day
    // header.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows().index(0, 0)).center());
    EXPECT_TRUE(activated.isEmpty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows().index(1, 0)).center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows().index(1, 0)).center());
    // Return acts on the current row, so it is set here instead of relying on what the clicks left
    // behind.
    list.setCurrentIndex(rows().index(1, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    // The click and Return; the double-click adds nothing to the click that came before it.
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated.last().first().toUuid(), session.id);
}

TEST_F(HistoryViewTest, DeleteAllAsksFirstAndOnlyConfirmingDeletes)
{
    storeQuietly({sessionAt(berlin(6, 20, 9)), sessionAt(berlin(6, 18, 9))});
    build();
    // Both wordings are declined in turn, so the two sessions must still be there after each pass.
    for (const bool everywhere : {false, true}) {
        model->setDeletesEverywhere(everywhere);
        toolbar->deleteAllButton().click();
        ASSERT_EQ(dialogs.open.size(), 1u);
        // A reference into the open dialogs, read only until answer() settles the question.
        const Confirmation& asked = dialogs.open.front().confirmation;
        EXPECT_EQ(asked.title, QStringLiteral("Delete all history?"));
        EXPECT_EQ(asked.confirmTitle, QStringLiteral("Delete Everything"));
        EXPECT_EQ(asked.message, HistoryToolbar::deleteAllMessage(everywhere));
        // The sentence about other devices must appear exactly when deleting everywhere is on, and
        // be absent otherwise.
        EXPECT_EQ(asked.message.contains(QStringLiteral("from this computer and from every device")), everywhere);
        dialogs.answer(false);
        EXPECT_EQ(model->sessions().size(), 2);
    }
    toolbar->deleteAllButton().click();
    dialogs.answer(true);
    EXPECT_TRUE(model->sessions().isEmpty());
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_FALSE(toolbar->deleteAllButton().isEnabled());
}

TEST_F(HistoryViewTest, ThePickerSetsTheModelsMode)
{
    storeQuietly({sessionAt(berlin(6, 20, 9))});
    build();
    // A click has to reach both sides: the model's mode changes, and the view follows it.
    toolbar->calendarModeButton().click();
    EXPECT_EQ(model->viewMode(), HistoryViewMode::calendar);
    EXPECT_TRUE(view->showsCalendar());
    toolbar->listModeButton().click();
    EXPECT_EQ(model->viewMode(), HistoryViewMode::list);
    EXPECT_FALSE(view->showsCalendar());
}

TEST_F(HistoryViewTest, ASessionRowShowsItsScoreTimesNudgesAndAddedLoad)
{
    // The British locale gives 24-hour times such as 09:05. The calendars are reloaded before the
    // model is made, so that its texts use it.
    m_locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    ASSERT_TRUE(m_calendars.reload());
    model = makeModel();
    const auto session = [](double seconds, qint64 nudges, double load) {
        PostureSession made = sessionAt(berlin(6, 20, 9, 5), seconds);
        // With all the time counted as good posture, a session of any length scores 100. Only the
        // rows with no time depend on the nudges.
        made.goodPostureDuration = seconds;
        made.poorPostureDuration = 0;
        made.warningCount = nudges;
        made.averageNeckLoadKg = load;
        return made;
    };
    struct Row {
        const char* name;
        PostureSession session;
        HistorySessionRowTexts shown;
    };
    // The added load is what exceeds the neutral 5.4 kg, rounded: 9.0 leaves 3.6, shown as 4. At
    // or below neutral it is 0 and never negative, and an infinite load becomes a dash. A session
    // without time scores 100 if it had no nudge and 0 if it had one.
    const Row rows[] = {
        {"no time, no nudges", session(0, 0, 9.0), {100, u"09:05"_s, u"0m"_s, u"0"_s, u"+~4 kg"_s}},
        {"no time, a nudge", session(0, 1, 9.0), {0, u"09:05"_s, u"0m"_s, u"1"_s, u"+~4 kg"_s}},
        {"the neutral load", session(3900, 3, 5.4), {100, u"09:05"_s, u"1h 5m"_s, u"3"_s, u"+~0 kg"_s}},
        {"below neutral", session(600, 0, 4.0), {100, u"09:05"_s, u"10m"_s, u"0"_s, u"+~0 kg"_s}},
        {"an infinite load", session(600, 0, std::numeric_limits<double>::infinity()),
            {100, u"09:05"_s, u"10m"_s, u"0"_s, u"\u2014"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(historySessionRowTexts(row.session, *model), row.shown);
    }
}

TEST(HistoryRowTextsTest, TheDayLineCountsSessionsAndTheHintNamesTheShortcut)
{
    struct Row {
        qint64 count;
        const char16_t* expected;
    };
    // 3198 good seconds of 3900 are 82%. With no time at all the share is given as 100% instead of
    // dividing by zero, and a count of 1 takes the singular.
    for (const Row& row : {Row{0, u"0 sessions \u00B7 0m \u00B7 100%"}, Row{1, u"1 session \u00B7 1h 5m \u00B7 82%"},
             Row{2, u"2 sessions \u00B7 1h 5m \u00B7 82%"}}) {
        DailyPostureSummary summary;
        summary.sessionCount = row.count;
        summary.totalMonitoredTime = row.count ? 3900.0 : 0.0;
        summary.goodPostureTime = row.count ? 3198.0 : 0.0;
        EXPECT_EQ(historyDayLine(summary), QString::fromUtf16(row.expected)) << row.count;
    }
    const QStringList hints = historyEmptyHints();
    ASSERT_EQ(hints.size(), 3);
    // The expected text is built from the key sequence in the platform's own spelling, so it
    // follows the system the test runs on.
    const QString shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C).toString(QKeySequence::NativeText);
    EXPECT_TRUE(hints[1].contains(shortcut));
    EXPECT_FALSE(hints[1].contains(QChar(0x21E7)));
    EXPECT_FALSE(hints[1].contains(QChar(0x2318)));
    EXPECT_TRUE(hints[0].endsWith(QStringLiteral("this computer's audio output.")));
    // From a head tracker or a recording, the first hint says so.
    EXPECT_EQ(historyEmptyHints(HeadMotionOrigin::tracker(5151))[0],
        QStringLiteral(
            "Start a head tracker that sends \u201CUDP over network\u201D poses to 127.0.0.1:5151, or replay "
            "a recording with --motion-replay."));
    // The recording's name and the tracker's port come from the origin passed in, so both must
    // turn up in the sentence.
    EXPECT_EQ(historyEmptyHints(HeadMotionOrigin::recording(QStringLiteral("desk.txt")))[0],
        QStringLiteral("The recording desk.txt has played to its end. Start Stelvane again to replay it."));
}

} // namespace

} // namespace stelvane::test

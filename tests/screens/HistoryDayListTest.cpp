/*
 * Checks that the history list changes row by row as its data changes, keeps the reader's place
 * while it does, and paints its rows in the scheme they are given. The tests store or remove
 * sessions, then reload the view model, from which the list's model works out insertions and
 * removals. Rows are recognised by session id or by start of day, since their positions shift with
 * each change. The painting tests call the delegate directly on an image and read its pixels, so
 * they depend neither on real focus nor on the application's palette.
 */
#include "app/screens/history/HistoryDayList.h"

#include "app/screens/history/HistoryDayListModel.h"
#include "app/screens/history/HistoryRowDelegate.h"
#include "app/screens/history/HistorySessionRowPainter.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/Color.h"
#include "shared/SchemePalette.h"
#include "tests/screen_models/HistoryModelFixture.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <functional>
#include <memory>

namespace stelvane::test {

namespace {

// The date arithmetic handles month ends: 30 days back from 20 June is 21 May. Only month and day
// are passed on, so the result must stay within 2024.
Date berlinDaysBack(int days, int hour)
{
    const QDate day = QDate(2024, 6, 20).addDays(-days);
    return berlin(day.month(), day.day(), hour);
}

// Sessions at 8:00 and 10:00 over the forty days up to 20 June 2024, every third day left out.
QList<PostureSession> fortyDays()
{
    QList<PostureSession> sessions;
    for (int back = 0; back < 40; ++back) {
        // Leaves out 2, 5, 8 and so on up to 38 days back. That makes 27 days with 54 sessions,
        // newest day first, so entries 0 and 1 are today's, 2 and 3 yesterday's, and 4 and 5 those
        // of three days back. The tests pick sessions by these positions and add new days in the
        // gaps.
        if (back % 3 != 2) {
            sessions.append(sessionAt(berlinDaysBack(back, 8)));
            sessions.append(sessionAt(berlinDaysBack(back, 10)));
        }
    }
    return sessions;
}

// Nothing is built in advance, because tests differ in what must be stored before the model is
// made. The list refers to the kit and the model, so it is declared last and destroyed first.
class HistoryDayListTest : public HistoryModelFixture {
protected:
    void build()
    {
        model = makeModel();
        list = std::make_unique<HistoryDayList>(kit, *model);
        list->resize(420, 300);
        list->show();
        // Lays out the rows at once, so that the scroll range and row rectangles can be used
        // without waiting for the event loop.
        list->doItemsLayout();
    }
    // The forty days, scrolled half-way down.
    void buildScrolled()
    {
        storeQuietly(stored);
        build();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    }

    QAbstractItemModel& rows() const { return *list->model(); }

    // Who a row is: its session, or its day.
    QString key(const QModelIndex& row) const
    {
        if (!row.data(HistoryDayListModel::isHeaderRole).toBool()) {
            return row.data(HistoryDayListModel::sessionIdRole).toUuid().toString();
        }
        const auto day = row.data(HistoryDayListModel::sourceIndexRole).value<qsizetype>();
        return QStringLiteral("day %1").arg(model->dailySummaries()[day].day.secondsSinceReference);
    }
    // The row covering the viewport's top left corner, which may be partly cut off above. The
    // index is invalid when the list is empty.
    QModelIndex firstOnScreen() const { return list->indexAt(QPoint(0, 0)); }

    // Makes the removals first and reloads once, so the list sees them as a single change.
    void removeAndReload(const QList<PostureSession>& sessions)
    {
        for (const PostureSession& session : sessions) {
            removeQuietly(session.id);
        }
        model->reload();
    }
    void addAndReload(const QList<PostureSession>& sessions)
    {
        storeQuietly(sessions);
        model->reload();
    }

    const QList<PostureSession> stored = fortyDays();
    KitEnvironment kit;
    std::unique_ptr<HistoryViewModel> model;
    std::unique_ptr<HistoryDayList> list;
};

// Each step is checked in two ways: by the number of signals, which shows that the change was made
// in place, and against a model built afresh, which shows that the outcome is right. The steps
// build on one another, so their order matters.
TEST_F(HistoryDayListTest, RowsFollowTheHistoryInPlaceAsAFreshListWouldShowThem)
{
    storeQuietly(stored);
    build();
    // Checks the model's consistency on each signal and aborts at the first broken rule, for
    // instance a row count that does not match the rows announced.
    QAbstractItemModelTester tester(&rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows(), &QAbstractItemModel::rowsRemoved);
    // A session of the oldest day, followed through every change that keeps it.
    const QPersistentModelIndex oldest(rows().index(rows().rowCount() - 1, 0));
    const QString oldestKey = key(oldest);
    const PostureSession gapDay = sessionAt(berlinDaysBack(5, 9));

    // The numbers count signals, not rows: a new day brings a header and a session but is one
    // insertion, as the two are adjacent. A value of -1 means that the count is not checked.
    struct Step {
        const char* name;
        std::function<void()> change;
        qsizetype insertions;
        qsizetype removals;
    };
    const Step steps[] = {
        {"nothing new", [&] { model->reload(); }, 0, 0},
        {"a new session today", [&] { addAndReload({sessionAt(berlin(6, 20, 11))}); }, 1, 0},
        {"a new day in a gap", [&] { addAndReload({gapDay}); }, 1, 0},
        {"a day's only session gone", [&] { removeAndReload({gapDay}); }, 0, 1},
        {"sessions gone and added far apart",
            [&] {
                // Stored without a reload, so that additions and removals arrive together. The day
                // 30 back exists and gains one row, while the day 20 back is a gap and gains a
                // header and a session in one run, giving two insertions. The removed sessions are
                // today's at 10:00 and one 30 days back, giving two removals.
                storeQuietly({sessionAt(berlinDaysBack(30, 12)), sessionAt(berlinDaysBack(20, 12))});
                removeAndReload({stored[1], stored[40]});
            },
            2, 2},
        // Every day starts elsewhere: all headers go and come, the sessions stay.
        {"another zone",
            [&] {
                // Midnight in New York is a different moment, so each header's key changes. The
                // sessions keep their date there, as 8:00 in Berlin is 2:00, and so stay under the
                // same days.
                m_zone = "America/New_York";
                ASSERT_TRUE(m_calendars.reload());
                runQueued();
            },
            -1, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        inserted.clear();
        removed.clear();
        step.change();
        EXPECT_EQ(resets.size(), 0);
        if (step.insertions >= 0) {
            EXPECT_EQ(inserted.size(), step.insertions);
            EXPECT_EQ(removed.size(), step.removals);
        }
        EXPECT_EQ(key(oldest), oldestKey);
        const HistoryDayListModel fresh(*model);
        ASSERT_EQ(rows().rowCount(), fresh.rowCount());
        for (int row = 0; row < fresh.rowCount(); ++row) {
            // The source index is compared too, because a row that stayed must still learn its new
            // place when something is added or removed before it. The casts give the roles of two
            // different enums one type, as the loop's list requires.
            for (const int role : {int{HistoryDayListModel::isHeaderRole}, int{HistoryDayListModel::sessionIdRole},
                     int{HistoryDayListModel::sourceIndexRole}, int{Qt::DisplayRole}}) {
                ASSERT_EQ(rows().index(row, 0).data(role), fresh.index(row, 0).data(role)) << row << " " << role;
            }
        }
    }

    // Deleting everything takes every row at once, and the next sessions come in at once.
    inserted.clear();
    removed.clear();
    model->deleteAll();
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_EQ(removed.size(), 1);
    addAndReload(stored.mid(0, 4));
    EXPECT_EQ(inserted.size(), 1);
    // The first four stored sessions cover two days, so there are two headers and four sessions.
    EXPECT_EQ(rows().rowCount(), 6);
    EXPECT_EQ(resets.size(), 0);
}

// Rows coming or going above would push the visible ones away unless the scroll position is
// corrected by their height. Changes below must not cause such a correction. The list is scrolled
// far enough down for both kinds to happen off screen.
TEST_F(HistoryDayListTest, AReloadKeepsTheFirstRowOnScreenInPlaceAndTheCurrentRow)
{
    buildScrolled();
    ASSERT_GT(list->verticalScrollBar()->value(), 1000);
    list->setCurrentIndex(list->indexAt(list->viewport()->rect().center()));

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a new session today", [&] { addAndReload({sessionAt(berlin(6, 20, 11))}); }},
        {"a new day near the top", [&] { addAndReload({sessionAt(berlinDaysBack(2, 9))}); }},
        {"a session gone above", [&] { removeAndReload({stored[0]}); }},
        {"a day gone above", [&] { removeAndReload({stored[2], stored[3]}); }},
        {"a new session far below", [&] { addAndReload({sessionAt(berlinDaysBack(39, 12))}); }},
        {"changes above and below",
            [&] {
                storeQuietly({sessionAt(berlin(6, 20, 11, 30)), sessionAt(berlinDaysBack(38, 12))});
                removeAndReload({stored[4]});
            }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const QModelIndex first = firstOnScreen();
        ASSERT_TRUE(first.isValid());
        // Keys and positions are noted as plain values, because an ordinary model index must not
        // be used once the rows have changed.
        const QString firstKey = key(first);
        const int firstTop = list->visualRect(first).top();
        const QString currentKey = key(list->currentIndex());
        const int rowCount = rows().rowCount();

        change.apply();

        // Makes sure the change really reached the list; otherwise the checks that follow would
        // pass without proving anything.
        EXPECT_NE(rows().rowCount(), rowCount);
        EXPECT_EQ(key(firstOnScreen()), firstKey);
        EXPECT_EQ(list->visualRect(firstOnScreen()).top(), firstTop);
        EXPECT_EQ(key(list->currentIndex()), currentKey);
    }
}

TEST_F(HistoryDayListTest, AFirstRowOnScreenThatGoesHandsItsPlaceToTheNextThatStays)
{
    buildScrolled();
    QScrollBar& scroll = *list->verticalScrollBar();
    // A session row cut at the top of the screen.
    QModelIndex first = list->indexAt(list->viewport()->rect().center());
    // A header is followed by its day's first session, so the next row is sure to be one that can
    // be removed.
    if (first.data(HistoryDayListModel::isHeaderRole).toBool()) {
        first = first.siblingAtRow(first.row() + 1);
    }
    ASSERT_TRUE(first.isValid());
    // The rectangle's top is relative to the viewport, so adding it scrolls the row exactly to the
    // top edge, and 5 more cuts it. The place is thus held by a row that is only partly visible.
    scroll.setValue(scroll.value() + list->visualRect(first).top() + 5);
    ASSERT_EQ(firstOnScreen(), first);
    const QModelIndex second = first.siblingAtRow(first.row() + 1);
    ASSERT_TRUE(second.isValid());
    const QString secondKey = key(second);
    const int secondTop = list->visualRect(second).top();
    const QUuid gone = first.data(HistoryDayListModel::sessionIdRole).toUuid();

    const int rowCount = rows().rowCount();

    // The stored days have two sessions each, so the header stays and exactly one row goes. That
    // keeps the expected position of the following row simple.
    removeAndReload({*std::ranges::find(stored, gone, &PostureSession::id)});

    EXPECT_EQ(rows().rowCount(), rowCount - 1);
    const QModelIndex kept = list->indexAt(QPoint(0, secondTop));
    EXPECT_EQ(key(kept), secondKey);
    EXPECT_EQ(list->visualRect(kept).top(), secondTop);
}

// The ring's left edge, half its width in from where it starts, in the middle of the row.
QColor ringEdge(const QImage& row)
{
    const int x = HistoryRowDelegate::sideInset + static_cast<int>(HistoryRowDelegate::focusRingWidth / 2);
    return row.pixelColor(x, row.height() / 2);
}

// With one session stored, row 0 is the day's header and row 1 the session, so both kinds of row
// are covered. Each call paints on a fresh image with its own copy of the option, so no state
// carries over from one check to the next.
TEST_F(HistoryDayListTest, TheCurrentRowOfAFocusedListIsRingedInTheAccentColour)
{
    storeQuietly({sessionAt(berlin(6, 20, 9))});
    build();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const int row : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << (scheme == ColorScheme::light ? "light" : "dark") << " row " << row);
            QStyleOptionViewItem option;
            option.palette = schemePalette(scheme);
            option.rect = QRect(QPoint(0, 0), list->visualRect(rows().index(row, 0)).size());
            option.state = QStyle::State_Enabled;
            const auto paint = [&](QStyle::State extra) {
                QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(option.palette.base().color());
                QPainter painter(&image);
                QStyleOptionViewItem painted = option;
                painted.state |= extra;
                list->itemDelegate()->paint(&painter, painted, rows().index(row, 0));
                return image;
            };
            const QRgb accent = Color::accentTeal.resolved(scheme).rgb();
            // Hovering paints a background of its own, so the ring is also checked with the
            // pointer over the row, where it must not be covered.
            EXPECT_EQ(ringEdge(paint(QStyle::State_HasFocus)).rgb(), accent);
            EXPECT_EQ(ringEdge(paint(QStyle::State_HasFocus | QStyle::State_MouseOver)).rgb(), accent);
            // Without the list's focus there is no ring, hovered or not.
            EXPECT_NE(ringEdge(paint(QStyle::State_None)).rgb(), accent);
            EXPECT_NE(ringEdge(paint(QStyle::State_MouseOver)).rgb(), accent);
        }
    }
}

// The score ring draws in the row's scheme, not the application's: its number is light on a
// dark row and dark on a light one, whatever the application's palette is.
TEST_F(HistoryDayListTest, ASessionRowsRingDrawsInTheRowsScheme)
{
    storeQuietly({sessionAt(berlin(6, 20, 9))});
    build();
    const QModelIndex session = rows().index(1, 0);
    ASSERT_FALSE(session.data(HistoryDayListModel::isHeaderRole).toBool());
    // Whatever scheme the application has, one of the two passes differs from it. A ring that took
    // its colours from the application would fail there.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QStyleOptionViewItem option;
        option.palette = schemePalette(scheme);
        // As a view inherits it from its window: the colours, with no role marked as set.
        option.palette.setResolveMask(0);
        option.rect = QRect(QPoint(0, 0), list->visualRect(session).size());
        option.state = QStyle::State_Enabled;
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(option.palette.base().color());
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter painter(&image);
            list->itemDelegate()->paint(&painter, option, session);
        }
        // The strip through the ring's middle, left of the row's texts.
        int lightest = 0;
        int darkest = 255;
        const int ringRight = HistoryRowDelegate::sideInset + static_cast<int>(HistorySessionRowPainter::ringDiameter);
        for (int y = image.height() / 2 - 3; y <= image.height() / 2 + 3; ++y) {
            for (int x = 0; x < ringRight; ++x) {
                const int lightness = image.pixelColor(x, y).lightness();
                lightest = std::max(lightest, lightness);
                darkest = std::min(darkest, lightness);
            }
        }
        // Only the end that contrasts with the background is checked. A dark row is dark anyway,
        // so it takes a light number to reach 200, and on a light row a dark one to get down to
        // 80.
        if (scheme == ColorScheme::dark) {
            EXPECT_GE(lightest, 200);
        } else {
            EXPECT_LE(darkest, 80);
        }
    }
}

} // namespace

} // namespace stelvane::test

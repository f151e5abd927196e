/*
 * Paints the calendar form of the history in a few fixed states. Registration just stores
 * closures; nothing is built until an entry's paint function runs. That function makes its own
 * history world and view, moves them into the wanted state through the model, lets the event loop
 * settle the layout, ends the running animations and then draws. The order matters: an animation
 * ended before the layout has settled could be started again by it, and the picture would then
 * depend on timing.
 */
#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryCalendarView.h"
#include "app/screens/history/HistoryDayPanel.h"
#include "app/ui_kit/DayTimelineChart.h"
#include "app/ui_kit/PanelFade.h"
#include "app/ui_kit/ScoreRing.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SessionHistory.h"
#include "tools/gallery/SheetPainting.h"

#include <QApplication>

#include <memory>

namespace stelvane {

namespace {

// The time zone is named here rather than taken from the machine, so a session falls on the same
// calendar day wherever the gallery is built.
Date berlinAt(int month, int day, int hour, int minute = 0)
{
    return Date::fromDateTime(
        QDateTime(QDate(2024, month, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
}

// Sessions in April and June 2024 up to the morning of Thursday 20 June in Berlin, with
// scores across the three bands; May has none.
QList<PostureSession> calendarSessions()
{
    struct Made {
        int month;
        int day;
        int hour;
        double minutes;
        double goodShare;
        qint64 nudges;
    };
    QList<PostureSession> sessions;
    // 18 and 20 June have two sessions, so a day made of several sessions is covered as well as
    // days with a single one.
    for (const Made& made : {Made{4, 16, 9, 40, 0.7, 3}, Made{6, 3, 9, 50, 0.92, 1}, Made{6, 4, 10, 35, 0.81, 2},
             Made{6, 5, 9, 25, 0.78, 3}, Made{6, 6, 14, 45, 0.66, 5}, Made{6, 7, 9, 20, 0.55, 4},
             Made{6, 10, 8, 55, 0.48, 9}, Made{6, 11, 9, 30, 0.3, 12}, Made{6, 12, 9, 40, 0.85, 1},
             Made{6, 13, 13, 60, 0.73, 4}, Made{6, 17, 9, 45, 0.88, 1}, Made{6, 18, 9, 50, 0.62, 6},
             Made{6, 18, 14, 35, 0.7, 3}, Made{6, 19, 10, 30, 0.51, 7}, Made{6, 20, 8, 40, 0.83, 2},
             Made{6, 20, 9, 15, 0.86, 1}}) {
        const Date start = berlinAt(made.month, made.day, made.hour);
        const double seconds = made.minutes * 60;
        // The count is the length divided by five: 40 minutes are 2400 seconds and ask for 480
        // samples.
        const QList<SessionSample> series = test::recordedSeries(static_cast<int>(seconds / 5));
        // Good and poor time always add up to the full length. For 16 April, 2400 seconds at a
        // share of 0.7 give 1680 good and 720 poor.
        sessions.append(PostureSession{.startDate = start,
            .endDate = start.addingSeconds(seconds),
            .goodPostureDuration = seconds * made.goodShare,
            .poorPostureDuration = seconds * (1 - made.goodShare),
            .warningCount = made.nudges,
            .averageNeckLoadKg = 7.6,
            .sampleSeriesData = SessionSample::encodeSeries(series).value()});
    }
    return sessions;
}

// `month` has no branch in the paint function: it is the view as it first appears.
enum class Shown { month, dayOpen, daySwitched, emptyMonth };

// `shown` and `size` are captured by value because the closure runs long after this function has
// returned.
GalleryEntry calendarSheet(const QString& state, Shown shown, QSize size)
{
    return GalleryEntry{
        .component = QStringLiteral("history-calendar"),
        .state = state,
        .size = size,
        .paint =
            [shown, size](QPainter& painter, const GalleryScene& scene) {
                // Declared before the view, so it is destroyed after it and the model outlives the
                // widget built on it.
                gallery::SessionHistory world(calendarSessions(), "en_US");
                HistoryCalendarView view(scene.kit, *world.model);
                // Lets show() run the normal layout without a window appearing on the desktop. It
                // has to be set before show().
                view.setAttribute(Qt::WA_DontShowOnScreen);
                view.setPalette(scene.palette);
                view.resize(size);
                view.show();
                if (shown == Shown::emptyMonth) {
                    // One month back from June is May, the month without sessions.
                    world.model->moveMonth(-1);
                } else if (shown == Shown::dayOpen) {
                    // 18 June chosen, and the keyboard's focus moved on to the 19th.
                    QApplication::setActiveWindow(&view);
                    view.grid().setFocused(true);
                    // The day comes from the cell itself, so the model gets the same value a click
                    // on it would carry. The cell is dereferenced unchecked: the date must lie in
                    // the month on display.
                    world.model->selectDay(view.cell(berlinAt(6, 18, 0))->state().day);
                    world.model->moveFocus(CalendarFocusDirection::right);
                } else if (shown == Shown::daySwitched) {
                    // 18 June shown, then the 20th chosen straight away: the panel's second fade.
                    world.model->selectDay(view.cell(berlinAt(6, 18, 0))->state().day);
                    // Ends the first fade, so the next choice starts from a settled panel and not
                    // from the middle of a fade.
                    view.dayPanel().fade().finish();
                    world.model->selectDay(view.cell(berlinAt(6, 20, 0))->state().day);
                }
                // The column's measurement lands a turn after the layout that reported it, and the
                // new cell heights take a few more turns to reach the scroll area.
                for (int turn = 0; turn < 8; ++turn) {
                    QApplication::processEvents();
                }
                HistoryDayPanel& panel = view.dayPanel();
                // Ended after the event turns, so that animations those turns started are covered
                // too.
                panel.fade().finish();
                panel.ring().finishTransition();
                panel.timeline().finishTransitions();
                for (HistoryCalendarCell* cell : view.cells()) {
                    cell->finishTransition();
                }
                gallery::drawWidget(painter, scene, view, QRect(QPoint(0, 0), size));
            },
    };
}

} // namespace

void addHistoryCalendarEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(calendarSheet(QStringLiteral("month-regular"), Shown::month, QSize(880, 520)));
    entries.push_back(calendarSheet(QStringLiteral("month-compact"), Shown::month, QSize(560, 420)));
    // The day sheets are 1420 high instead of 520 to make room for the panel of the chosen day.
    entries.push_back(calendarSheet(QStringLiteral("day-selected"), Shown::dayOpen, QSize(880, 1420)));
    entries.push_back(calendarSheet(QStringLiteral("day-switched"), Shown::daySwitched, QSize(880, 1420)));
    entries.push_back(calendarSheet(QStringLiteral("month-without-sessions"), Shown::emptyMonth, QSize(880, 520)));
}

} // namespace stelvane

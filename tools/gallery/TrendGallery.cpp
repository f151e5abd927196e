/*
 * Builds the gallery's sheets for the trend chart and the trend calendar from made-up days ending
 * on 18 March 2026. trendDays makes the daily points, trendData adds the range, maxima, average
 * and change, and chartSheet and calendarSheet turn the result into a GalleryEntry. Each entry
 * carries its size and a paint function that builds the widget anew, brings it to the wanted
 * state, partly by sending it input events, and draws it. Dates, time zone and clock are
 * constants, so the pictures do not follow the day they are made on.
 */
#include "app/foundation/VirtualScheduler.h"
#include "app/screens/history/TrendCalendarMonth.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/RollingText.h"
#include "app/ui_kit/TrendChartView.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

namespace stelvane {

namespace {

using gallery::drawWidget;

// Blank border around the card in a chart sheet, counted twice in the sheet's size and once in the
// card's offset: a card 620 wide gives a sheet 644 wide.
constexpr int margin = 12;

// The zone and the first weekday stay the same whatever locale is passed. The zone is also the one
// berlinDay uses, so the midnights made there fall on this calendar's day boundaries.
Calendar galleryCalendar(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates))
{
    return Calendar(QTimeZone("Europe/Berlin"), Qt::Sunday, locale);
}

Date berlinDay(int year, int month, int day)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone("Europe/Berlin")));
}

// `days` days ending on 18 March 2026, with a weekly rhythm: weekends mostly untracked, a slow
// improvement in the score and a load that falls with it.
QList<DailyTrendPoint> trendDays(int days)
{
    const Calendar calendar = galleryCalendar();
    const Date last = berlinDay(2026, 3, 18);
    QList<DailyTrendPoint> points;
    for (int i = 0; i < days; ++i) {
        // Counts back from the last day, which is itself included: for 30 days, i = 0 lies 29 days
        // earlier, on 17 February, and i = 29 is 18 March.
        const Date day = *calendar.addingDays(last, i - days + 1);
        const int weekday = static_cast<int>(calendar.components(day)->weekday);
        // Weekday numbers from 6 up count as tracked only where the index divides by 5, so the
        // gaps are not quite regular.
        const bool tracked = weekday < 6 || (i % 5 == 0);
        // Runs from 0 on the first day to 1 on the last. A single day would divide by zero, so it
        // takes 1 and gets the end of the trend: score 80, load 4.5 kg and 125 minutes.
        const double t = days > 1 ? static_cast<double>(i) / (days - 1) : 1.0;
        // Two sines of different pace look irregular yet repeat exactly on the next run, and
        // together stay within 17 either way. A wobble of 10 lifts the score by 10 and takes 1.2
        // kg off the load.
        const double wobble = std::sin(i * 1.7) * 11 + std::sin(i * 0.45) * 6;
        const int score = tracked ? std::clamp(static_cast<int>(std::lround(58 + t * 22 + wobble)), 0, 100) : 0;
        points.append({.day = day,
            .score = score,
            .addedNeckLoadKg = tracked ? std::max(0.0, 7.5 - t * 3 - wobble * 0.12) : 0.0,
            .monitoredMinutes = tracked ? std::max(5.0, 95 + std::sin(i * 1.1) * 55 + t * 30) : 0.0,
            .hasData = tracked});
    }
    return points;
}

// Needs at least one point, in date order, because the range is read from the first and the last.
// The average is worked out from the points, but the change is a set figure for each metric.
TrendChartData trendData(TrendMetric metric, const QList<DailyTrendPoint>& points, const QString& rangeLabel)
{
    TrendChartData data{
        .metric = metric, .points = points, .rangeStart = points.front().day, .rangeEnd = points.back().day};
    data.rangeLabel = rangeLabel;
    for (const DailyTrendPoint& point : points) {
        data.maxAddedNeckLoadKg = std::max(data.maxAddedNeckLoadKg, point.addedNeckLoadKg);
        data.maxMonitoredMinutes = std::max(data.maxMonitoredMinutes, point.monitoredMinutes);
    }
    switch (metric) {
    case TrendMetric::posture:
        data.average = HistoryTrendViewModel::averageScore(points);
        data.change = 4.2;
        break;
    case TrendMetric::load:
        data.average = HistoryTrendViewModel::averageAddedNeckLoad(points);
        data.change = -1.3;
        break;
    case TrendMetric::time:
        data.average = HistoryTrendViewModel::averageMonitoredMinutes(points);
        data.change = 18;
        break;
    }
    return data;
}

// The chart on its card, as the trends card shows it.
// A hover rolls the value to the day's; `rollAt` holds that roll part-way.
GalleryEntry chartSheet(const char* state, TrendChartData data, QLocale locale, int width,
    std::optional<int> hoveredDay = std::nullopt, std::optional<qreal> rollAt = std::nullopt)
{
    constexpr int chartHeight = 360;
    return GalleryEntry{
        .component = QStringLiteral("trend-chart"),
        .state = QString::fromUtf8(state),
        .size = QSize(width + 2 * margin, chartHeight + 2 * margin),
        .paint =
            [=](QPainter& painter, const GalleryScene& scene) {
                // This runs after chartSheet has returned, which is why the data, locale and
                // options are captured by value.
                auto* chart = new TrendChartView(scene.kit);
                chart->refresh(data, galleryCalendar(locale), LocaleFormat(locale));
                CardView card(chart);
                card.setAttribute(Qt::WA_DontShowOnScreen);
                card.setPalette(scene.palette);
                card.resize(width, chartHeight);
                card.show();
                // The hover below reads the chart's layout, so pending events are worked off
                // first.
                QCoreApplication::processEvents();
                if (hoveredDay) {
                    // The index counts days from 0, and at() throws when it is past the end. The
                    // pointer goes to the middle of the day's span, away from the borders with its
                    // neighbours.
                    const auto& span = chart->chartLayout().days.at(static_cast<std::size_t>(*hoveredDay));
                    const QPointF point((span.left + span.right) / 2, chart->chartArea().center().y());
                    QMouseEvent move(QEvent::MouseMove, point, chart->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
                    QCoreApplication::sendEvent(chart, &move);
                }
                // Settles the roll a hover may have started, so the picture does not depend on
                // timing. The part-way hold comes after this, so that its position is the one
                // drawn.
                chart->summaryValue().finishTransition();
                if (rollAt) {
                    chart->summaryValue().holdAt(*rollAt);
                }
                drawWidget(painter, scene, card, QRect(margin, margin, width, chartHeight));
            },
    };
}

// The calendar as the range popover shows it, padded 16.
GalleryEntry calendarSheet(const char* state, QLocale locale, TrendCalendarHighlight highlight, bool focused)
{
    constexpr int padding = 16;
    constexpr int height = 250;
    return GalleryEntry{
        .component = QStringLiteral("trend-calendar"),
        .state = QString::fromUtf8(state),
        .size = QSize(TrendCalendarMonth::width + 2 * padding, height + 2 * padding),
        .paint =
            [=](QPainter& painter, const GalleryScene& scene) {
                // Noon on the last selectable day, so the calendar's clock reads the same on each
                // run.
                const VirtualScheduler clock(
                    Date::fromDateTime(QDateTime(QDate(2026, 3, 18), QTime(12, 0), QTimeZone("Europe/Berlin"))));
                TrendCalendarMonth calendar(scene.kit, clock, galleryCalendar(locale), 4);
                calendar.setAttribute(Qt::WA_DontShowOnScreen);
                calendar.setPalette(scene.palette);
                calendar.setSelectableRange({berlinDay(2026, 1, 20), berlinDay(2026, 3, 18)});
                calendar.setVisibleMonth(berlinDay(2026, 3, 18));
                calendar.setHighlight(highlight);
                calendar.resize(TrendCalendarMonth::width, height);
                calendar.show();
                if (focused) {
                    // The keyboard's cursor two days on from the pending start, without a window
                    // to focus.
                    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
                    QCoreApplication::sendEvent(calendar.grid(), &focusIn);
                    // With a pending start of 9 March, two presses lead to 11 March.
                    for (int i = 0; i < 2; ++i) {
                        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                        QCoreApplication::sendEvent(calendar.grid(), &right);
                    }
                }
                calendar.finishTransitions();
                drawWidget(painter, scene, calendar, QRect(padding, padding, TrendCalendarMonth::width, height));
            },
    };
}

} // namespace

void addTrendEntries(std::vector<GalleryEntry>& entries)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QList<DailyTrendPoint> month = trendDays(30);
    // Written by hand, so it has to be changed together with the day count or the last day in
    // trendDays.
    const QString monthLabel = QStringLiteral("Feb 17 \u2013 Mar 18, 2026");
    entries.push_back(chartSheet("posture-30-days", trendData(TrendMetric::posture, month, monthLabel), us, 620));
    // The two load sheets share the same figures and differ only in locale, which lets their
    // number and unit formats be compared.
    entries.push_back(chartSheet("load-en-gb", trendData(TrendMetric::load, month, monthLabel), uk, 620));
    entries.push_back(chartSheet("load-en-us", trendData(TrendMetric::load, month, monthLabel), us, 620));
    entries.push_back(chartSheet("time-30-days", trendData(TrendMetric::time, month, monthLabel), us, 620));
    // Index 24 of 30 is five days before the end, 13 March.
    entries.push_back(chartSheet("posture-hovered", trendData(TrendMetric::posture, month, monthLabel), us, 620, 24));
    entries.push_back(
        chartSheet("posture-rolling", trendData(TrendMetric::posture, month, monthLabel), us, 620, 24, 0.4));
    entries.push_back(chartSheet("posture-90-days",
        trendData(TrendMetric::posture, trendDays(90), QStringLiteral("Dec 19, 2025 \u2013 Mar 18, 2026")), us, 620));
    entries.push_back(chartSheet(
        "posture-one-day", trendData(TrendMetric::posture, trendDays(1), QStringLiteral("Mar 18, 2026")), us, 420));

    const QLocale german(QLocale::German, QLocale::Germany);
    entries.push_back(calendarSheet("range-30-days", us, {berlinDay(2026, 2, 17), berlinDay(2026, 3, 18)}, false));
    entries.push_back(calendarSheet("pending-start", us, {berlinDay(2026, 3, 9), berlinDay(2026, 3, 9)}, true));
    entries.push_back(calendarSheet("range-de-de", german, {berlinDay(2026, 3, 2), berlinDay(2026, 3, 8)}, false));
}

} // namespace stelvane

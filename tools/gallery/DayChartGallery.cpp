/*
 * Builds the sheets for the day series card, the day timeline and the month grid from fixed dates
 * in a fixed time zone. Card and timeline sheets are built twice: once to settle a throwaway
 * widget and learn its height, which the entry must state up front, and again inside the paint
 * closure with the scene's palette. The month grid's height is computed from its row count
 * instead. Closures capture their data by value because they run after the building function has
 * returned.
 */
#include "app/model/CalendarGridDay.h"
#include "app/model/DaySeries.h"
#include "app/model/DayTimeline.h"
#include "app/ui_kit/CalendarMonthGrid.h"
#include "app/ui_kit/DaySeriesCard.h"
#include "app/ui_kit/DayTimelineChart.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/ScoreBand.h"
#include "shared/TypeRamp.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QVBoxLayout>

#include <cmath>

namespace stelvane {

namespace {

using gallery::drawWidget;

constexpr int margin = 12;

// Fixes zone, locale and first weekday, so the sheets don't depend on the settings of the machine
// that renders them.
Calendar galleryCalendar(Qt::DayOfWeek firstWeekday = Qt::Monday)
{
    return Calendar(QTimeZone("Europe/Berlin"), firstWeekday, QLocale(QLocale::English, QLocale::UnitedStates));
}

// Keeps the language English and varies only the territory, so British and American sheets differ
// in regional conventions and not in wording.
LocaleFormat englishIn(QLocale::Territory territory)
{
    return LocaleFormat(QLocale(QLocale::English, territory));
}

// A wall-clock time in February 2026. Berlin is then one hour ahead of UTC, so 9:05 on the 14th is
// the instant 08:05 UTC.
Date berlinTime(int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(2026, 2, day), QTime(hour, minute), QTimeZone("Europe/Berlin")));
}

// Derives a repeatable ID by adding n to the first field: 1 gives an ID starting with 3F2504E1.
// The same n gives the same ID, so sessions in one day need different numbers.
QUuid sessionID(int n)
{
    return QUuid(static_cast<uint>(0x3F2504E0 + n), 0x4F89, 0x41D3, 0x9A, 0x0C, 0x03, 0x05, 0xE8, 0x2C, 0x33, 0x01);
}

// A session of `minutes` recorded every 20 s: a slow drift forward with a few slumps.
DaySeries::Session recordedSession(int n, Date start, int minutes, double offset)
{
    DaySeries::Session session{.sessionID = sessionID(n), .startDate = start, .samples = {}};
    // Three samples a minute, one every 20 s. A session of 95 minutes has 285 samples, the last at
    // 5,680 s, one step before its end.
    const int count = minutes * 3;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        // The session number also serves as the phase, which gives each session a differently
        // shaped curve. Only the positive half of the sine counts, as a slump of up to 14 degrees.
        const double slump = std::max(0.0, std::sin(t * 9 + n)) * 14;
        const double pitch = offset + 6 * std::sin(t * 23 + n) + 3 * std::sin(t * 61) + slump;
        // Load follows pitch linearly: 10 degrees gives 5.4 + 3.5 = 8.9 kg.
        session.samples.append({.elapsed = i * 20.0, .pitchDegrees = pitch, .neckLoadKg = 5.4 + pitch * 0.35});
    }
    return session;
}

// One day with two sessions, 9:05 to 10:40 and 13:40 to 14:50, leaving a gap between them.
DaySeries twoSessionDay()
{
    return DaySeries::make(
        {recordedSession(1, berlinTime(14, 9, 5), 95, 9), recordedSession(2, berlinTime(14, 13, 40), 70, 14)},
        berlinTime(14, 0, 0), galleryCalendar());
}

// Prepares a card as a window would: laid out at its size, with the queued width applied.
template <class Card>
int settle(Card& card, int width)
{
    // Set before show(), so the card is laid out and receives its events without appearing on the
    // screen.
    card.setAttribute(Qt::WA_DontShowOnScreen);
    const int height = card.heightForWidth(width);
    card.resize(width, height);
    card.show();
    // Runs the work queued by the resize and show. The height may change as a result, so it is
    // asked for again and applied, and a second pass delivers what that resize queued. The first
    // height alone could be out of date.
    QCoreApplication::processEvents();
    const int settled = card.heightForWidth(width);
    card.resize(width, settled);
    QCoreApplication::processEvents();
    return settled;
}

// Measures with a throwaway card first, since the entry has to carry its size before anything is
// painted. The closure refreshes and settles its own card with the same series, territory and
// width, then draws it at the height measured here.
GalleryEntry seriesSheet(const char* state, int width, DaySeries series, QLocale::Territory territory)
{
    DaySeriesCard measure;
    measure.refresh(series, galleryCalendar(), englishIn(territory));
    const int height = settle(measure, width);
    return GalleryEntry{
        .component = QStringLiteral("day-series-card"),
        .state = QString::fromUtf8(state),
        .size = QSize(width + 2 * margin, height + 2 * margin),
        .paint =
            [series, width, height, territory](QPainter& painter, const GalleryScene& scene) {
                DaySeriesCard card;
                card.setPalette(scene.palette);
                card.refresh(series, galleryCalendar(), englishIn(territory));
                settle(card, width);
                drawWidget(painter, scene, card, QRect(margin, margin, width, height));
            },
    };
}

DayTimeline timelineOf(const QList<DayTimeline::Session>& sessions)
{
    return DayTimeline::make(sessions, berlinTime(14, 0, 0), galleryCalendar());
}

GalleryEntry timelineSheet(const char* state, int width, DayTimeline timeline, std::optional<int> hoveredBar = {})
{
    // Used for measuring only; painting takes the kit from the scene. It is declared before the
    // chart so that it outlives it.
    KitEnvironment kit;
    DayTimelineChart measure(kit);
    measure.refresh(timeline, galleryCalendar(), englishIn(QLocale::UnitedStates));
    const int height = settle(measure, width);
    return GalleryEntry{
        .component = QStringLiteral("day-timeline-chart"),
        .state = QString::fromUtf8(state),
        .size = QSize(width + 2 * margin, height + 2 * margin),
        .paint =
            [timeline, width, height, hoveredBar](QPainter& painter, const GalleryScene& scene) {
                DayTimelineChart chart(scene.kit);
                chart.setPalette(scene.palette);
                chart.refresh(timeline, galleryCalendar(), englishIn(QLocale::UnitedStates));
                settle(chart, width);
                // An index into bars(), which must name an existing bar. The hover is produced by
                // emitting the bar's own signal instead of moving a pointer, and transitions are
                // finished at once so that the sheet shows the end state rather than a frame
                // midway.
                if (hoveredBar) {
                    DayTimelineBar* bar = chart.bars().at(static_cast<std::size_t>(*hoveredBar));
                    Q_EMIT bar->pointerEntered(bar->sessionID());
                    chart.finishTransitions();
                }
                drawWidget(painter, scene, chart, QRect(margin, margin, width, height));
            },
    };
}

// A day cell as a history screen might build it: the day number, dimmed outside the month, a
// score dot under it, and a ring on the focused day.
class SampleDayCell : public QWidget {
public:
    SampleDayCell(CalendarGridDay day, std::optional<int> score, bool focused)
        : m_day(day)
        , m_score(score)
        , m_focused(focused)
    {
        // Matches the 38 per row that monthSheet counts when it works out the height; change both
        // together.
        setMinimumHeight(38);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 leaves room for the focus ring: its pen is 2 wide and centred on the
        // path, so it reaches 1 beyond the shape.
        const QRectF cell = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(cell, 8, 8);
        // Outside the visible month the opacity is zero, so no cell background shows there.
        painter.fillPath(
            shape, Color::withOpacity(Color::primaryLabel.resolved(palette()), m_day.isInVisibleMonth ? 0.04 : 0.0));
        if (m_focused) {
            painter.strokePath(shape, QPen(Color::accentTeal.resolved(palette()), 2));
        }
        painter.setFont(TypeRamp::font(TextStyle::callout));
        painter.setPen((m_day.isInVisibleMonth ? Color::primaryLabel : Color::tertiaryLabel).resolved(palette()));
        // The bottom 14 are kept clear of the number. The dot's centre is 8 above the cell's
        // bottom with a radius of 3, so it takes up 5 to 11 of them.
        painter.drawText(
            cell.adjusted(0, 4, 0, -14), Qt::AlignHCenter | Qt::AlignTop, QString::number(m_day.dayNumber));
        if (m_score && m_day.isInVisibleMonth) {
            // Without this the pen last used for the number would outline the dot.
            painter.setPen(Qt::NoPen);
            painter.setBrush(scoreBandColor(scoreBand(m_score)).resolved(palette()));
            painter.drawEllipse(QPointF(cell.center().x(), cell.bottom() - 8), 3, 3);
        }
    }

private:
    CalendarGridDay m_day;
    std::optional<int> m_score;
    bool m_focused;
};

GalleryEntry monthSheet(const char* state, Date month, Qt::DayOfWeek firstWeekday, std::optional<int> focusedDay)
{
    constexpr int width = 340;
    const Calendar calendar = galleryCalendar(firstWeekday);
    const QList<CalendarGridDay> days = monthDays(month, calendar);
    const int rows = static_cast<int>(days.size() / 7);
    // A header of 14, a gap of 6, then rows of 38 with 4 between them. Five rows give 14 + 6 + 190
    // + 16 = 226. These numbers must follow the header, the stack's spacing, the cells' minimum
    // height and the grid's spacing.
    const int height = 14 + 6 + rows * 38 + (rows - 1) * 4;
    return GalleryEntry{
        .component = QStringLiteral("calendar-month-grid"),
        .state = QString::fromUtf8(state),
        .size = QSize(width + 2 * margin, height + 2 * margin),
        .paint =
            [=](QPainter& painter, const GalleryScene& scene) {
                // The page lives on the stack of this call and owns the layout, header and grid
                // added to it, so they are destroyed with it after drawing.
                QWidget page;
                auto* stack = new QVBoxLayout(&page);
                stack->setContentsMargins(0, 0, 0, 0);
                stack->setSpacing(6);
                const QStringList sundayFirst = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                    QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
                // The names are listed Sunday first whichever weekday leads, so the Qt weekday is
                // translated to that numbering before they are reordered.
                stack->addWidget(new CalendarWeekdayHeader(
                    {orderedWeekdaySymbols(sundayFirst, sundayFirstWeekday(firstWeekday)), 4, Qt::AlignCenter, 2}));
                auto* grid = new CalendarMonthGrid(
                    4, QStringLiteral("February 2026"), QStringLiteral("Use the arrow keys to move between days"), {});
                grid->setDays(days, [&](const CalendarGridDay& day) -> QWidget* {
                    // A made-up but repeatable score from 0 to 99: day 18 gives 666 % 100 = 66.
                    // Days divisible by 5 get none, which shows cells without a dot.
                    const int score = (day.dayNumber * 37) % 100;
                    // An empty focusedDay equals no number, so no ring is drawn. The month test
                    // matters because days of adjacent months can repeat a number.
                    return new SampleDayCell(day, day.dayNumber % 5 == 0 ? std::nullopt : std::optional(score),
                        day.isInVisibleMonth && focusedDay == day.dayNumber);
                });
                stack->addWidget(grid);
                drawWidget(painter, scene, page, QRect(margin, margin, width, height));
            },
    };
}

} // namespace

void addDayChartEntries(std::vector<GalleryEntry>& entries)
{
    const Date february = berlinTime(14, 12, 0);
    entries.push_back(monthSheet("february-monday-first", february, Qt::Monday, std::nullopt));
    entries.push_back(monthSheet("february-sunday-first", february, Qt::Sunday, std::nullopt));
    // March 2026 starts on a Sunday, so with Monday first its opening day takes a row of its own
    // and the month spans six.
    entries.push_back(monthSheet("six-weeks",
        Date::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone("Europe/Berlin"))), Qt::Monday,
        std::nullopt));
    entries.push_back(monthSheet("focused-cell", february, Qt::Monday, 18));

    const DaySeries day = twoSessionDay();
    entries.push_back(seriesSheet("empty-day", 640,
        DaySeries{.day = berlinTime(14, 0, 0), .points = {}, .sessionCount = 0}, QLocale::UnitedStates));
    entries.push_back(seriesSheet("two-sessions", 640, day, QLocale::UnitedKingdom));
    entries.push_back(seriesSheet("us-locale", 640, day, QLocale::UnitedStates));
    // The name gives the width before the additions: 860 + 32 + 10 makes a card 902 wide.
    entries.push_back(seriesSheet("width-860", 860 + 2 * 16 + 10, day, QLocale::UnitedKingdom));
    entries.push_back(seriesSheet("width-520", 520 + 2 * 16 + 10, day, QLocale::UnitedKingdom));
    entries.push_back(seriesSheet("width-300", 300 + 2 * 16 + 10, day, QLocale::UnitedKingdom));

    const auto session = [](int n, Date start, Date end, qint64 score) {
        return DayTimeline::Session{.sessionID = sessionID(n), .startDate = start, .endDate = end, .score = score};
    };
    // The first two sessions overlap from 10:30 to 11:40, and the third lasts only two minutes,
    // which tests a very narrow bar.
    const DayTimeline overlapping = timelineOf({session(1, berlinTime(14, 9, 5), berlinTime(14, 11, 40), 86),
        session(2, berlinTime(14, 10, 30), berlinTime(14, 12, 15), 64),
        session(3, berlinTime(14, 15, 0), berlinTime(14, 15, 2), 40),
        session(4, berlinTime(14, 16, 10), berlinTime(14, 18, 45), 48)});
    entries.push_back(timelineSheet("empty-day", 640, timelineOf({})));
    entries.push_back(timelineSheet("overlapping-sessions", 640, overlapping));
    // One session starts at 22:30 the evening before and the other ends at 0:40 the next day, so
    // each crosses one edge of the timeline's day.
    entries.push_back(timelineSheet("clipped-both-ends", 640,
        timelineOf({session(1, berlinTime(13, 22, 30), berlinTime(14, 3, 30), 91),
            session(2, berlinTime(14, 20, 30), berlinTime(15, 0, 40), 58)})));
    entries.push_back(timelineSheet("hovered-bar", 640, overlapping, 1));
}

} // namespace stelvane

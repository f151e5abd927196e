/*
 * Paints the history trend card over computed sessions in a temporary store, with one of its
 * popovers on top where a sheet asks for it. An entry keeps copies of the sessions, the locale and
 * a set-up function, and builds a new world from them when painted. The set-up acts on the shown
 * card through its own methods, then the transitions are ended and the card gets its final size.
 * The popover comes last, because its place is worked out from where its button ends up. A fixed
 * clock and sessions made by formula keep the data the same from run to run.
 */
#include "app/foundation/CalendarSource.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/screen_models/HistoryTrendViewModel.h"
#include "app/screens/history/TrendCalendarMonth.h"
#include "app/screens/history/TrendCard.h"
#include "app/screens/history/TrendRangePanel.h"
#include "app/screens/history/TrendWindowMenuButton.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/ui_kit/TextButton.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QCoreApplication>

#include <cmath>
#include <functional>
#include <memory>

namespace stelvane {

namespace {

using gallery::drawWidget;

constexpr int margin = 12;
constexpr int cardWidth = 640;

// Names the zone outright, so the machine's own time zone plays no part. Without a time it gives
// midnight, the form in which the sheets below choose days.
Date berlinAt(QDate day, QTime time = QTime(0, 0))
{
    return Date::fromDateTime(QDateTime(day, time, QTimeZone("Europe/Berlin")));
}

// Weekday sessions from `first` to `last`: a morning hour or two whose score and load drift
// with the day, so the bars differ.
QList<PostureSession> weekdaySessions(QDate first, QDate last)
{
    QList<PostureSession> sessions;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        // Counts calendar days from `first`, skipped ones too, so leaving out a day does not shift
        // the values of later ones.
        const auto i = static_cast<double>(first.daysTo(day));
        // Weekend days stay in when the day of the month divides by three: Saturday 17 January
        // 2026 is skipped, Sunday 18 January is kept.
        if (day.dayOfWeek() > 5 && day.day() % 3 != 0) {
            continue;
        }
        // 5400 seconds give or take 2400, so between 50 and 130 minutes.
        const double monitored = 3600 + std::sin(i * 1.1) * 2400 + 1800;
        // Swings by 0.18 around 0.62 and rises 0.002 a day. The clamp matters for long ranges,
        // where the rise would otherwise carry the share past 1 and make the poor duration
        // negative.
        const double good = std::clamp(0.62 + std::sin(i * 1.7) * 0.18 + i * 0.002, 0.05, 0.97);
        const Date start = berlinAt(day, QTime(9, 30));
        // Good and poor add up to the monitored time. On the first day, where i is 0, that is 3348
        // + 2052 = 5400 seconds, with a load of 9.5 - 1.86 = 7.64.
        sessions.append(PostureSession{.startDate = start,
            .endDate = start.addingSeconds(monitored),
            .goodPostureDuration = monitored * good,
            .poorPostureDuration = monitored * (1 - good),
            .averageNeckLoadKg = 9.5 - good * 3 + std::sin(i) * 0.8});
    }
    return sessions;
}

// A history in a temporary store on Wednesday 18 March 2026 at noon in Berlin, read by the
// trend model, with the card over it.
struct TrendWorld {
    TrendWorld(const QList<PostureSession>& sessions, const QLocale& locale)
        : calendars(Calendar(QTimeZone("Europe/Berlin"), Qt::Sunday, locale), {})
        , clock(berlinAt(QDate(2026, 3, 18), QTime(12, 0)))
        , container(ModelContainer::open(ModelConfiguration::temporary()).value())
        , history(container->mainContext(), clock, calendars.current())
    {
        (void)history.insertSessions(sessions);
        // Made after the sessions are inserted, so whatever it reads from the history finds them
        // there.
        model = std::make_unique<HistoryTrendViewModel>(
            HistoryTrendViewModel::Sources{.history = history, .clock = clock, .calendars = calendars});
    }

    // The order of these members counts. The history is built from the three above it, and the
    // model from the history, clock and calendars; destruction runs the other way, so neither
    // outlives what it was given.
    CalendarSource calendars;
    VirtualScheduler clock;
    std::unique_ptr<ModelContainer> container;
    HistoryStore history;
    std::unique_ptr<HistoryTrendViewModel> model;
};

// Says which panel to draw, but does not open it: the set-up function has to do that.
enum class Popover { none, jump, customRange };

// The card `cardWidth` wide after `setUp`, with the open popover under its button.
GalleryEntry cardSheet(const char* state, QList<PostureSession> sessions, QLocale locale, int height,
    std::function<void(TrendCard&)> setUp, Popover popover = Popover::none)
{
    return GalleryEntry{
        .component = QStringLiteral("trend-card"),
        .state = QString::fromUtf8(state),
        .size = QSize(cardWidth + 2 * margin, height),
        .paint =
            [=](QPainter& painter, const GalleryScene& scene) {
                // Lives in the closure ahead of the card, which refers to its clock and model and
                // so must be destroyed first.
                TrendWorld world(sessions, locale);
                TrendCard card(scene.kit, world.clock, *world.model);
                card.setAttribute(Qt::WA_DontShowOnScreen);
                card.setPalette(scene.palette);
                card.show();
                setUp(card);
                card.finishTransitions();
                // heightForWidth gives -1 when the height does not depend on the width; the size
                // hint then decides.
                const int cardHeight
                    = card.heightForWidth(cardWidth) > 0 ? card.heightForWidth(cardWidth) : card.sizeHint().height();
                card.resize(cardWidth, cardHeight);
                // Lets the events that follow the resize run now, so the button's position read
                // below is the final one.
                QCoreApplication::processEvents();
                drawWidget(painter, scene, card, QRect(margin, margin, cardWidth, cardHeight));
                if (popover == Popover::none) {
                    return;
                }
                TrendRangePanel& panel = popover == Popover::jump ? card.jumpPanel() : card.customRangePanel();
                QWidget* anchor = panel.anchor();
                // In the card's coordinates. The card is painted 12 in from the sheet's corner, so
                // the rectangle is moved by the margin below, and the sheet itself, 664 wide,
                // bounds the popup.
                const QRect anchorRect(anchor->mapTo(&card, QPoint(0, 0)), anchor->size());
                const QPoint at = kitPopupPosition(
                    anchorRect.translated(margin, margin), panel.size(), QRect(0, 0, cardWidth + 2 * margin, height));
                panel.setAttribute(Qt::WA_DontShowOnScreen);
                // The calendar inside the panel has transitions of its own, which ending the
                // card's above is not relied on to cover.
                panel.calendar().finishTransitions();
                drawWidget(painter, scene, panel, QRect(at, panel.size()));
            },
    };
}

} // namespace

void addTrendCardEntries(std::vector<GalleryEntry>& entries)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    // Runs up to the day on the world's clock, 18 March, so recent ranges have bars up to their
    // end.
    const QList<PostureSession> twoMonths = weekdaySessions(QDate(2026, 1, 12), QDate(2026, 3, 18));
    const auto nothing = [](TrendCard&) { };

    entries.push_back(cardSheet("posture-30-days", twoMonths, us, 470, nothing));
    entries.push_back(
        cardSheet("load-en-us", twoMonths, us, 470, [](TrendCard& card) { card.setMetric(TrendMetric::load); }));
    entries.push_back(cardSheet("time-7-days-en-gb", twoMonths, uk, 470, [](TrendCard& card) {
        card.setMetric(TrendMetric::time);
        card.choosePreset(7);
    }));
    // The last of these sessions is on 30 January, 47 days before the clock's day, so a 30-day
    // range finds none.
    entries.push_back(
        cardSheet("empty-range", weekdaySessions(QDate(2026, 1, 5), QDate(2026, 1, 30)), us, 250, nothing));
    entries.push_back(cardSheet("custom-range", twoMonths, us, 470, [](TrendCard& card) {
        card.openCustomRangePicker();
        card.chooseDay(berlinAt(QDate(2026, 3, 6)));
        // The second day chosen is earlier than the first, so this sheet also covers a range
        // picked backwards.
        card.chooseDay(berlinAt(QDate(2026, 2, 23)));
    }));
    entries.push_back(
        cardSheet("jump-popover", twoMonths, us, 470, [](TrendCard& card) { card.openJumpPicker(); }, Popover::jump));
    entries.push_back(cardSheet(
        "custom-popover-pending-start", twoMonths, us, 470,
        [](TrendCard& card) {
            card.openCustomRangePicker();
            // One day and no second, which leaves the range half chosen while the panel is drawn.
            card.chooseDay(berlinAt(QDate(2026, 3, 9)));
        },
        Popover::customRange));
    entries.push_back(cardSheet(
        "popover-nothing-recorded", {}, us, 300, [](TrendCard& card) { card.openJumpPicker(); }, Popover::jump));
}

} // namespace stelvane

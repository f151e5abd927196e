/*
 * Measures how well texts read on tinted fills: calendar days, score cells, status pills, goal
 * pills and the update banner. colouredPairs asks the interface's own look functions for the text
 * and fill colours of one scheme and returns them as plain values, so no widget is built. The
 * first test lays each pair's fills over each kit surface and measures the text against the
 * result. The second guards the other side, that an ink adjusted for contrast keeps its hue.
 */
#include "app/screens/history/HistoryCalendarCell.h"
#include "app/screens/history/TrendCalendarDays.h"
#include "app/ui_kit/ConnectionStatusPill.h"
#include "app/ui_kit/GoalPill.h"
#include "app/ui_kit/LegibleInk.h"
#include "app/update/UpdateBanner.h"
#include "shared/Contrast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace stelvane;

namespace {

// A text over translucent fills (painted in order), as some part of the interface draws it.
struct Pair {
    std::string name;
    QColor text;
    // Bottom layer first. Each entry is composited over the result of those before it, so swapping
    // two translucent fills would change the background that is measured.
    std::vector<QColor> fills;
};

// Folds the ink's colour for the scheme and its separate opacity into one QColor, so that
// compositing later takes the fill's translucency into account.
QColor resolved(const CalendarCellInk& ink, ColorScheme scheme)
{
    return Color::withOpacity(ink.color.resolved(scheme), ink.opacity);
}

// The day of a score between 0 and 100: monitored for 100 seconds, `score` of them good.
DailyPostureSummary dayOfScore(double score)
{
    // Out of 100 seconds, seconds equal percent: a score of 54 gives 54 good and 46 poor. Outside
    // 0 to 100 one of the two times would turn negative.
    return DailyPostureSummary{.day = Date(0),
        .sessionCount = 1,
        .totalMonitoredTime = 100,
        .goodPostureTime = score,
        .poorPostureTime = 100.0 - score};
}

std::vector<Pair> colouredPairs(ColorScheme scheme)
{
    std::vector<Pair> pairs;
    // Text and fill come from the same day value, so a pair can't mix the ink of one state with
    // the fill of another.
    const auto trendDay = [&](const char* name, TrendCalendarDay day) {
        pairs.push_back(
            {name, trendCalendarTextColor(day).resolved(scheme), {resolved(trendCalendarCellLook(day).fill, scheme)}});
    };
    trendDay("range calendar: selected day", {.cell = {}, .selectable = true, .selected = true});
    trendDay("range calendar: selected, focused today",
        {.cell = {}, .selectable = true, .today = true, .selected = true, .focused = true});
    trendDay("range calendar: day in the range", {.cell = {}, .selectable = true, .inRange = true});
    trendDay("range calendar: day that can be chosen", {.cell = {}, .selectable = true});

    // Both ends of the range and both sides of two steps, 54 to 55 and 79 to 80, so a colour that
    // changes there is measured before and after.
    for (const int score : {0, 30, 54, 55, 79, 80, 100}) {
        const DailyPostureSummary summary = dayOfScore(static_cast<double>(score));
        const QColor fill = resolved(historyCalendarCellFill(summary), scheme);
        const HistoryCalendarCellInks inks = historyCalendarCellInks(summary, scheme);
        const std::string day = "history calendar, score " + std::to_string(score) + ": ";
        pairs.push_back({day + "number", inks.number, {fill}});
        pairs.push_back({day + "score", inks.score, {fill}});
        pairs.push_back({day + "detail", inks.detail, {fill}});
    }

    for (const auto& [name, state] :
        {std::pair{"ready", AppConnectionState::ready()}, std::pair{"calibrating", AppConnectionState::calibrating()},
            std::pair{"monitoring", AppConnectionState::monitoring()},
            std::pair{"warning", AppConnectionState::warning()},
            std::pair{"disconnected", AppConnectionState::disconnected()},
            std::pair{"paused", AppConnectionState::paused()},
            std::pair{"error", AppConnectionState::error(QStringLiteral("Gone"))}}) {
        const ConnectionPillLook look = connectionPillLook(state);
        pairs.push_back(
            {std::string("status pill: ") + name, connectionPillInk(look, scheme), {connectionPillFill(look, scheme)}});
    }

    for (const bool done : {false, true}) {
        const GoalPillColors colors = goalPillColors(
            goalPillLook({.title = {}, .value = {}, .systemImage = {}, .progress = 0.5, .isDone = done}), scheme);
        const std::string pill = done ? "goal pill, done: " : "goal pill, under way: ";
        // The share is painted over the pill's background, so the text is measured on both layers.
        // Half progress leaves the rest of the pill bare, which the third pair covers.
        pairs.push_back({pill + "title", colors.title, {colors.background, colors.fill}});
        pairs.push_back({pill + "value", colors.value, {colors.background, colors.fill}});
        pairs.push_back({pill + "value beside the share", colors.value, {colors.background}});
    }

    const UpdateBannerColors banner = updateBannerColors(scheme);
    pairs.push_back({"update banner: title", banner.title, {banner.fill}});
    pairs.push_back({"update banner: subtitle and caption", banner.secondary, {banner.fill}});
    return pairs;
}

} // namespace

TEST(ColouredCellContrast, EveryTextReadsAtFourAndAHalfToOneInBothSchemes)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const Pair& pair : colouredPairs(scheme)) {
            // Translucent fills let the surface through, so a pair that reads well on one surface
            // can fail on another.
            for (const QColor& surface : kitSurfaces(scheme)) {
                QColor background = surface;
                for (const QColor& fill : pair.fills) {
                    background = Contrast::composited(fill, background);
                }
                SCOPED_TRACE(pair.name + (scheme == ColorScheme::dark ? " (dark) on " : " (light) on ")
                    + surface.name().toStdString());
                EXPECT_GE(Contrast::ratio(pair.text, background), Contrast::textMinimum);
            }
        }
    }
}

TEST(ColouredCellContrast, TintedTextsKeepTheirColour)
{
    // Made legible, a pill's title stays the state colour's hue rather than turning grey.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        const ConnectionPillLook look = connectionPillLook(AppConnectionState::warning());
        const QColor ink = connectionPillInk(look, scheme);
        // If the ink equalled the raw state colour, the hue check below would compare a colour
        // with itself and prove nothing.
        EXPECT_NE(ink, look.color.resolved(scheme));
        // hueF runs from 0 to 1, so 0.02 is about 7 degrees of the colour circle. Qt gives -1 for
        // a grey, far outside that.
        EXPECT_NEAR(ink.hueF(), look.color.resolved(scheme).hueF(), 0.02);
    }
}

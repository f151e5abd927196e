/*
 * Checks what the widget shows for a single timeline entry. The table viewCases pairs snapshots
 * with the texts, symbols and colours expected from macPostureWidgetContent, and a parameterised
 * test compares them in the light and the dark scheme. A second pass paints the same rows through
 * MacPostureWidgetView and looks at the pixels and at the registry's count of fallback symbols, so
 * a row added to the table is run both ways. Ages count back from one fixed instant, which keeps
 * the real clock out of the results.
 */
#include "widget/MacPostureWidgetView.h"
#include "app/foundation/LocaleFormat.h"
#include "shared/ScoreBand.h"
#include "shared/SymbolRegistry.h"
#include "shared/TypeRamp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace stelvane {
namespace {

// The date of the entries built in these tests. Snapshots are dated back from it, so a row is as
// fresh or as old on each run as its numbers say.
const Date shownAt{800'000'000.0};
// Stands where there is no number to show: a score of 0 or below, a live session without a
// quality, or a neck load that is not finite.
const QString dash = QStringLiteral("\u2014");

// The snapshot as the entry shows it, written `age` seconds before the entry's date.
SharedSnapshot snapshot(double age, qint64 score, qint64 streak = 0)
{
    // Monitoring stays off here, so the body falls back on the day's score and the streak.
    return SharedSnapshot{.date = shownAt.addingSeconds(-age), .todayScore = score, .currentStreak = streak};
}

// A session in progress, begun 1200 seconds before the entry and written 20 seconds before it,
// which is fresh enough to be shown as live. The day's score of 70 differs from the qualities used
// in the rows, so a headline taken from the wrong field is noticed.
SharedSnapshot live(std::optional<double> quality, std::optional<double> loadKg = 12.2, qint64 score = 70)
{
    SharedSnapshot result = snapshot(20, score, 3);
    result.isMonitoring = true;
    result.sessionStart = shownAt.addingSeconds(-1200);
    // May be empty: the headline then becomes a dash, but keeps the colour of the day's score.
    result.sessionQuality = quality;
    result.sessionNeckLoadKg = loadKg;
    return result;
}

// The text and the symbol of one line of the widget, compared together.
struct Line {
    QString text;
    QString symbol;
};

// One row: the snapshot and family put in, then what must come out. Rows are filled by position,
// so a new member belongs at the end with a default value, as with the last two; otherwise the
// existing rows shift.
struct ViewCase {
    // Becomes part of the test's name in GoogleTest, so it must be unique in the table and hold
    // only letters and digits.
    const char* name;
    SharedSnapshot snapshot;
    WidgetFamily family;
    QString headline;
    // Kept unresolved, since the same row is checked in both schemes.
    std::optional<DynamicColor> headlineColor; // nothing: the secondary colour
    std::optional<Line> detail; // small body only
    std::vector<std::pair<QString, QString>> metrics; // medium body only
    Line status;
    // True for a live session that is not paused; the other status lines use the secondary colour.
    bool statusTeal = false;
    std::optional<QString> note = std::nullopt;
};

// These lines must stand above viewCases: objects of one file are initialised in the order of
// their definition, and the table copies them.
const Line openToStart{QStringLiteral("Open Stelvane to start"), QStringLiteral("headphones")};
const Line monitoring{QStringLiteral("Monitoring on this computer"), QStringLiteral("dot.radiowaves.left.and.right")};
const Line paused{QStringLiteral("Paused"), QStringLiteral("pause.circle")};
// The 12.2 kg of live() in pounds: 12.2 x 2.2046 is about 26.9, shown as 27.
const Line neckLoad{QStringLiteral("Neck load ~27 lb est."), QStringLiteral("scalemass")};
const Line restDay{QStringLiteral("A rest day kept your streak"), QStringLiteral("snowflake")};

// Changes a copy of the snapshot inside the table's initialiser. The change is a plain function
// pointer, so the lambdas passed here cannot capture anything.
SharedSnapshot with(SharedSnapshot base, void (*change)(SharedSnapshot&))
{
    change(base);
    return base;
}

const ViewCase viewCases[] = {
    {"QualityRoundsUpToGreen", live(0.795), WidgetFamily::systemSmall, QStringLiteral("80%"), Color::goodGreen,
        neckLoad, {}, monitoring, true},
    {"QualityJustBelowGreen", live(0.7949), WidgetFamily::systemSmall, QStringLiteral("79%"), Color::scoreBlue,
        neckLoad, {}, monitoring, true},
    {"QualityRoundsUpToBlue", live(0.549), WidgetFamily::systemSmall, QStringLiteral("55%"), Color::scoreBlue, neckLoad,
        {}, monitoring, true},
    {"QualityJustBelowBlue", live(0.5449), WidgetFamily::systemSmall, QStringLiteral("54%"), Color::cautionOrange,
        neckLoad, {}, monitoring, true},
    {"QualityAboveOneIsClamped", live(1.3), WidgetFamily::systemSmall, QStringLiteral("100%"), Color::goodGreen,
        neckLoad, {}, monitoring, true},
    // Far beyond any int: the text still clamps, the colour is the low band.
    {"QualityHuge", live(1e300), WidgetFamily::systemSmall, QStringLiteral("100%"), Color::cautionOrange, neckLoad, {},
        monitoring, true},
    {"ScoreAboveHundred", snapshot(60, 130), WidgetFamily::systemSmall, QStringLiteral("100%"), Color::goodGreen,
        std::nullopt, {}, openToStart},
    {"ScoreZero", snapshot(60, 0), WidgetFamily::systemSmall, dash, std::nullopt, std::nullopt, {}, openToStart},
    {"ScoreOne", snapshot(60, 1), WidgetFamily::systemSmall, QStringLiteral("1%"), Color::cautionOrange, std::nullopt,
        {}, openToStart},
    {"ScoreNegative", snapshot(60, -5, -3), WidgetFamily::systemSmall, dash, Color::cautionOrange, std::nullopt, {},
        openToStart},
    {"MonitoringButFiveMinutesOld", with(live(0.9), [](SharedSnapshot& s) { s.date = shownAt.addingSeconds(-300); }),
        WidgetFamily::systemSmall, QStringLiteral("70%"), Color::scoreBlue,
        Line{QStringLiteral("3 days streak"), QStringLiteral("calendar")}, {}, openToStart},
    {"LivePaused", with(live(0.9), [](SharedSnapshot& s) { s.isPaused = true; }), WidgetFamily::systemSmall,
        QStringLiteral("90%"), Color::goodGreen, neckLoad, {}, paused},
    {"StreakOfOne", snapshot(60, 70, 1), WidgetFamily::systemSmall, QStringLiteral("70%"), Color::scoreBlue,
        Line{QStringLiteral("1 day streak"), QStringLiteral("calendar")}, {}, openToStart},
    {"GraceDay", with(snapshot(60, 70, 8), [](SharedSnapshot& s) { s.usedGraceDay = true; }), WidgetFamily::systemSmall,
        QStringLiteral("70%"), Color::scoreBlue, restDay, {}, openToStart},
    {"MediumGraceDay", with(snapshot(60, 70, 3), [](SharedSnapshot& s) { s.usedGraceDay = true; }),
        WidgetFamily::systemMedium, QStringLiteral("70%"), Color::scoreBlue, std::nullopt,
        {{QStringLiteral("Streak"), QStringLiteral("3 days")}}, openToStart, false,
        QStringLiteral("A rest day kept your streak")},
    {"MediumNegativeStreak", snapshot(60, 70, -3), WidgetFamily::systemMedium, QStringLiteral("70%"), Color::scoreBlue,
        std::nullopt, {{QStringLiteral("Streak"), QStringLiteral("-3 days")}}, openToStart},
    {"LiveWithoutLoad", live(0.9, std::nullopt), WidgetFamily::systemSmall, QStringLiteral("90%"), Color::goodGreen,
        std::nullopt, {}, monitoring, true},
    {"LiveLoadNotFinite", live(0.9, std::numeric_limits<double>::infinity()), WidgetFamily::systemMedium,
        QStringLiteral("90%"), Color::goodGreen, std::nullopt,
        {{QStringLiteral("Est. neck load"), dash}, {QStringLiteral("Today"), QStringLiteral("70%")}}, monitoring, true},
    {"LiveWithoutQualityTakesTodaysBand", live(std::nullopt, 12.2, 85), WidgetFamily::systemMedium, dash,
        Color::goodGreen, std::nullopt,
        {{QStringLiteral("Est. neck load"), QStringLiteral("~27 lb est.")},
            {QStringLiteral("Today"), QStringLiteral("85%")}},
        monitoring, true},
    {"OtherFamilyDrawsSmall", snapshot(60, 70, 2), WidgetFamily::systemLarge, QStringLiteral("70%"), Color::scoreBlue,
        Line{QStringLiteral("2 days streak"), QStringLiteral("calendar")}, {}, openToStart},
    {"Empty", SharedSnapshot::empty(), WidgetFamily::systemMedium, dash, std::nullopt, std::nullopt,
        {{QStringLiteral("Streak"), dash}}, openToStart},
};

// Carries no state of its own; it only gives the rows of viewCases to the test below.
class WidgetContentTest : public ::testing::TestWithParam<ViewCase> { };

TEST_P(WidgetContentTest, ShowsTheEntryAsDesigned)
{
    const ViewCase& row = GetParam();
    // Fixed, so that pounds and the English texts do not depend on the machine's settings.
    const LocaleFormat locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const MacPostureEntry entry{.date = shownAt, .snapshot = row.snapshot};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        const MacPostureWidgetContent content = macPostureWidgetContent(entry, row.family, scheme, locale);
        const QColor secondary = Color::secondaryLabel.resolved(scheme);
        // Other families take the small body, so a systemLarge row expects the small font and no
        // metrics.
        const bool medium = row.family == WidgetFamily::systemMedium;

        EXPECT_EQ(content.medium, medium);
        EXPECT_EQ(content.header.text, QStringLiteral("Stelvane"));
        EXPECT_EQ(content.header.symbol, QStringLiteral("figure.seated.side"));
        EXPECT_EQ(content.headline.text, row.headline);
        EXPECT_EQ(content.headline.color, row.headlineColor ? row.headlineColor->resolved(scheme) : secondary);
        EXPECT_EQ(content.headline.font, medium ? TypeRamp::displayNumber() : TypeRamp::largeNumber());
        // Follows the content's own isLive; whether a row should be live is settled by its
        // headline and status.
        EXPECT_EQ(content.caption.text,
            content.isLive ? QStringLiteral("session score") : QStringLiteral("today's posture score"));

        // Must stop the test on a mismatch, because the lines below read both optionals.
        ASSERT_EQ(content.detail.has_value(), row.detail.has_value());
        if (row.detail) {
            EXPECT_EQ(content.detail->text, row.detail->text);
            EXPECT_EQ(content.detail->symbol, row.detail->symbol);
            // Only the rest-day text, known by its snowflake, may wrap onto a second line.
            EXPECT_EQ(content.detail->lineLimit, row.detail->symbol == QStringLiteral("snowflake") ? 2 : 1);
        }
        // Reduced to pairs of title and value so that one comparison covers the number of metrics,
        // their order and their texts.
        std::vector<std::pair<QString, QString>> metrics;
        for (const WidgetMetric& metric : content.metrics) {
            metrics.emplace_back(metric.title.text, metric.value.text);
        }
        EXPECT_EQ(metrics, row.metrics);
        // A missing note becomes an empty optional, so a note that appears unasked fails as well
        // as one that is absent.
        EXPECT_EQ(content.note ? std::optional(content.note->text) : std::nullopt, row.note);

        EXPECT_EQ(content.status.text, row.status.text);
        EXPECT_EQ(content.status.symbol, row.status.symbol);
        EXPECT_EQ(content.status.color, row.statusTeal ? Color::accentTeal.resolved(scheme) : secondary);
        EXPECT_EQ(content.background, Color::tertiaryFill.resolved(scheme));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WidgetContentTest, ::testing::ValuesIn(viewCases),
    [](const ::testing::TestParamInfo<ViewCase>& param) { return std::string(param.param.name); });

// The stored load is in kilograms whatever the locale: 12.2 is written as 12 kg in the United
// Kingdom and as 27 lb in the United States, in the small body's detail and in the medium body's
// metric alike.
TEST(WidgetContentTest, WritesTheNeckLoadInTheLocalesUnit)
{
    const MacPostureEntry entry{.date = shownAt, .snapshot = live(0.8, 12.2)};
    const struct {
        QLocale locale;
        QString load;
    } rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("~12 kg est.")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("~27 lb est.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        const LocaleFormat locale(row.locale);
        const auto small = macPostureWidgetContent(entry, WidgetFamily::systemSmall, ColorScheme::light, locale);
        ASSERT_TRUE(small.detail.has_value());
        EXPECT_EQ(small.detail->text, QStringLiteral("Neck load ") + row.load);
        const auto medium = macPostureWidgetContent(entry, WidgetFamily::systemMedium, ColorScheme::light, locale);
        // Guards front(), which is undefined on an empty vector.
        ASSERT_FALSE(medium.metrics.empty());
        EXPECT_EQ(medium.metrics.front().value.text, row.load);
    }
}

// Every case painted in both families: every symbol is one the registry draws.
TEST(MacPostureWidgetViewTest, DrawsEverySymbolWithoutTheFallback)
{
    // One registry serves all the rows, so its count at the end covers the whole run.
    const SymbolRegistry symbols;
    MacPostureWidgetView view(symbols, QLocale(QLocale::English, QLocale::UnitedStates));
    for (const ViewCase& row : viewCases) {
        // Both sizes are painted whatever family the row names, since each body draws symbols of
        // its own.
        for (const WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
            SCOPED_TRACE(row.name);
            // Set before the image is made, because the image takes its size from the view.
            view.setFamily(family);
            view.setEntry(MacPostureEntry{.date = shownAt, .snapshot = row.snapshot});
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            view.paint(&painter, image.rect());
            // Painting has to be over before the pixels are read.
            painter.end();
            EXPECT_EQ(image.size(), widgetFamilySize(family));
            // The headline is drawn in its colour.
            const QRgb headline = view.content().headline.color.rgb();
            bool found = false;
            for (int y = 0; y < image.height() && !found; ++y) {
                for (int x = 0; x < image.width() && !found; ++x) {
                    // The colour from rgb() has full alpha, so only a pixel painted opaque in
                    // exactly this colour matches; the blended edges of the glyphs do not. One
                    // match ends both loops.
                    found = image.pixel(x, y) == headline;
                }
            }
            EXPECT_TRUE(found);
        }
    }
    EXPECT_EQ(symbols.fallbackCount(), 0);
}

} // namespace
} // namespace stelvane

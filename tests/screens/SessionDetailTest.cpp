/*
 * Checks the session detail page from its single texts up to the live screen. The SessionCards
 * tests pass a session through SessionSummaryStats, which derives the figures, and on into the
 * functions and widgets that turn them into tiles, rows, charts and spoken descriptions. The
 * SessionDetailScreen tests add a stored history and a model: they change the store, reload the
 * model and then look at whether the screen kept, replaced or dropped its detail. Most expected
 * numbers follow from the fixture session of 3,000 seconds or from a short series written out in
 * the test.
 */
#include "app/screens/monitoring/SessionCards.h"
#include "app/screens/monitoring/SessionDetailScreen.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/ScoreRing.h"
#include "tests/screen_models/HistoryModelFixture.h"
#include "tests/screens/SessionFixtures.h"

#include <QAccessible>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>

namespace stelvane {
namespace {

// The two formats differ in the unit of weight, kilograms against pounds, while both are English,
// so the same sentences can be expected with only the load figures changed.
const LocaleFormat metric{QLocale(QStringLiteral("en_GB"))};
const LocaleFormat us{QLocale(QStringLiteral("en_US"))};

// The zone and the first day of the week are fixed, so results do not depend on the machine's
// settings; only the locale varies between callers.
Calendar berlinIn(const char* locale)
{
    return test::calendarIn("Europe/Berlin", Qt::Monday, QLocale(QString::fromLatin1(locale)));
}

// The title, value and caption of each tile, in order.
QStringList tileTexts(const std::vector<StatCardContent>& tiles)
{
    QStringList texts;
    for (const StatCardContent& tile : tiles) {
        // A tile without a caption still gets the separator, so its text ends in " / " and a lost
        // caption shows up as a difference.
        texts << tile.title + QStringLiteral(": ") + tile.value + QStringLiteral(" / ")
                + tile.caption.value_or(QString());
    }
    return texts;
}

TEST(SessionCards, FiguresOfARecordedSession)
{
    // The fixture has 2,460 good and 540 poor seconds. Together they make 3,000 seconds or 50
    // minutes, and 2,460 / 3,000 gives the 82%.
    const SessionSummaryStats stats(test::recordedSession());
    EXPECT_EQ(tileTexts(sessionStatTiles(stats, StatDensity::compact, metric)),
        (QStringList{
            QStringLiteral("Duration: 50m / Monitored"),
            QStringLiteral("Good posture: 41m / 82%"),
            QStringLiteral("Time looking down: 9m / 18%"),
            QStringLiteral("Nudges: 4 / Gentle nudges"),
            QStringLiteral("Peak neck load: ") + stats.estimatedLoadText(metric) + QStringLiteral(" / ")
                + stats.addedLoadText(metric) + QStringLiteral(" above neutral"),
        }));
    // This keeps the peak tile honest: the peak comes from the recorded readings, up to about 13.8
    // kg, and must not read like the session's stored average of 8.1 kg.
    EXPECT_NE(stats.estimatedLoadText(metric), stats.session().averageLoadText(metric));
    for (const StatCardContent& tile : sessionStatTiles(stats, StatDensity::regular, metric)) {
        EXPECT_EQ(tile.density, StatDensity::regular);
        EXPECT_EQ(tile.trend, std::nullopt);
    }
    // Durations drop the started minute: 1,130 s is 18m 50s and reads 18m, and 95 s reads 1m. The
    // stored tilt is in radians, and 0.16 is about 9.2 degrees. The average load of 8.1 kg lies
    // 2.7 above the neutral 5.4, hence ~8 and +~3.
    EXPECT_EQ(sessionStreakRows(stats.session(), metric),
        (std::vector<SessionStreakRow>{{QStringLiteral("Longest good streak"), QStringLiteral("18m")},
            {QStringLiteral("Longest look-down"), QStringLiteral("1m")},
            {QStringLiteral("Average tilt"), QStringLiteral("9\u00B0 down")},
            {QStringLiteral("Average neck load"), QStringLiteral("~8 kg est. (+~3 kg)")}}));
}

TEST(SessionCards, TheShareOfASessionWithoutMonitoredTime)
{
    struct Row {
        const char* name;
        qint64 nudges;
        int score;
        const char* good;
        const char* down;
    };
    // With no monitored seconds there is nothing to divide by, so the nudges decide: none counts
    // as fully good, and any at all as fully poor. The two tiles and the ring have to agree on
    // this.
    const Row rows[] = {
        {"no time and no nudges", 0, 100, "100%", "0%"},
        {"nudges and no time", 2, 0, "0%", "100%"},
    };
    KitEnvironment kit;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SessionSummaryStats stats(PostureSession{.warningCount = row.nudges});
        const std::vector<StatCardContent> tiles = sessionStatTiles(stats, StatDensity::compact, metric);
        EXPECT_EQ(tiles[1].caption, QString::fromLatin1(row.good));
        EXPECT_EQ(tiles[2].caption, QString::fromLatin1(row.down));
        // The caller chooses the diameter of 76; the line width of 8 checked below comes from the
        // row itself.
        SessionHeadlineRow headline(kit, stats, berlinIn("en_GB"), 76);
        EXPECT_EQ(headline.ring().score(), row.score);
        EXPECT_EQ(headline.ring().diameter(), 76);
        EXPECT_EQ(headline.ring().lineWidth(), 8);
        EXPECT_TRUE(headline.ring().label().isEmpty());
    }
}

TEST(SessionCards, SensitivityLineReadsUnknownLevelsAsBalanced)
{
    EXPECT_EQ(sessionSensitivityLine(PostureSession{.sensitivityRaw = QStringLiteral("strict")}),
        QStringLiteral("Strict sensitivity"));
    EXPECT_EQ(sessionSensitivityLine(PostureSession{.sensitivityRaw = QStringLiteral("relaxed")}),
        QStringLiteral("Relaxed sensitivity"));
    // The stored value is matched by exact case, so "Strict" counts as unknown and falls back to
    // balanced.
    EXPECT_EQ(sessionSensitivityLine(PostureSession{.sensitivityRaw = QStringLiteral("Strict")}),
        QStringLiteral("Balanced sensitivity"));
}

TEST(SessionCards, TimelinePlotsMinutesAndTheLoadAboveNeutralInTheLocalesUnit)
{
    // Each sample is given as elapsed seconds, tilt in degrees and load in kilograms. The middle
    // one has a negative tilt and a load under the neutral 5.4 kg, to show that the first is kept
    // as it is while the second is cut off at zero.
    const QList<SessionSample> series{{30, 12, 9.4}, {90, -4, 5.0}, {150, 20, 11.4}};
    // The series goes in encoded, as a stored session holds it, so the charts depend on decoding
    // it again.
    const SessionSummaryStats stats(PostureSession{.sampleSeriesData = SessionSample::encodeSeries(series).value()});
    struct Row {
        const LocaleFormat& locale;
        const char* symbol;
        const char* unitName;
        double perKilogram;
    };
    // One pound is 0.45359237 kg, so the factor is pounds per kilogram: an added load of 4.0 kg is
    // plotted at about 8.82 in the US locale.
    const Row rows[] = {{metric, "kg", "kilograms", 1.0}, {us, "lb", "pounds", 1.0 / 0.45359237}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.symbol);
        const auto charts = sessionTimelineCharts(stats, 120, row.locale);
        ASSERT_TRUE(charts.has_value());
        // The x values are minutes: 30, 90 and 150 seconds become 0.5, 1.5 and 2.5. The tilt does
        // not depend on the locale, so both rows expect the same points.
        EXPECT_EQ(charts->tilt.points,
            (std::vector<PostureSeriesPoint>{{QStringLiteral("session"), 0.5, 12}, {QStringLiteral("session"), 1.5, -4},
                {QStringLiteral("session"), 2.5, 20}}));
        EXPECT_TRUE(charts->tilt.showsNeutralRule);
        EXPECT_EQ(charts->tilt.xAxisLabel, QStringLiteral("Minutes"));
        EXPECT_EQ(charts->load.yAxisLabel, QString::fromLatin1(row.symbol));
        EXPECT_TRUE(charts->load.caption.startsWith(QStringLiteral("Estimated extra load above a neutral head, in ")
            + QString::fromLatin1(row.unitName) + QStringLiteral(". An estimate for wellness")));
        ASSERT_EQ(charts->load.points.size(), 3u);
        // Added load in kilograms: 9.4 - 5.4 = 4.0, then 5.0 - 5.4 held at 0, then 11.4 - 5.4 =
        // 6.0.
        const double expected[] = {4.0, 0.0, 6.0};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(charts->load.points[i].seriesKey, QStringLiteral("session"));
            // A tolerance is needed because differences such as 9.4 - 5.4 are not exact in
            // floating point.
            EXPECT_NEAR(charts->load.points[i].y, expected[i] * row.perKilogram, 1e-9);
        }
        EXPECT_FALSE(charts->load.showsNeutralRule);
        EXPECT_EQ(charts->load.xDomain, std::nullopt);
        EXPECT_TRUE(charts->load.xAxisTicks.empty());
        EXPECT_EQ(charts->load.accessibilitySummary, std::nullopt);
        EXPECT_EQ(charts->tilt.height, 120);
    }
}

TEST(SessionCards, TimelineChartsTellAssistiveTechnologyWhatTheDataShows)
{
    // The fixture: 600 readings every 5 s, the highest tilt (28.0°, a load 8.4 kg above neutral)
    // at 2,170 s, the lowest (1.4°, 0.4 kg) at 1,230 s; 41 minutes upright, 9 looking down.
    const QString range = QStringLiteral("Readings from 5 seconds to 50 minutes into the session. ");
    const QString states = QStringLiteral(" Good posture for 41 minutes, looking down for 9 minutes.");
    // The tilt reads the same in every locale; the load follows the locale's unit.
    const QString tilt = QStringLiteral("Forward tilt over time, in degrees. ") + range
        + QStringLiteral("Average 12.2 degrees, highest 28.0 degrees at 36 minutes in, lowest 1.4 degrees.") + states;
    struct Row {
        const char* locale;
        QString load;
    };
    // The load rises 0.3 kg a degree, so the average tilt of 12.2 degrees gives about 3.7 kg or
    // 8.1 pounds. The lowest, 0.4 kg, rounds to 0 kilograms but to 1 pound, which also tests the
    // singular.
    const Row rows[] = {
        {"en_GB",
            QStringLiteral("Average about 4 kilograms (estimated), highest about 8 kilograms (estimated) at 36 "
                           "minutes in, lowest about 0 kilograms (estimated).")},
        {"en_US",
            QStringLiteral("Average about 8 pounds (estimated), highest about 18 pounds (estimated) at 36 minutes "
                           "in, lowest about 1 pound (estimated).")},
    };
    KitEnvironment kit;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        // Only the calendar carries the locale here, so the view has to take the unit of weight
        // from it.
        SessionDetailView detail(kit, SessionSummaryStats(test::recordedSession()), berlinIn(row.locale));
        ASSERT_NE(detail.timeline().tiltChart(), nullptr);
        ASSERT_NE(detail.timeline().loadChart(), nullptr);
        // The lambda uses the interface unchecked, which is why both charts are asserted to exist
        // first.
        const auto spoken = [](PostureSeriesChart* chart) {
            QAccessibleInterface* element = QAccessible::queryAccessibleInterface(chart);
            return std::pair{element->text(QAccessible::Name), element->text(QAccessible::Description)};
        };
        const auto [tiltName, tiltDescription] = spoken(detail.timeline().tiltChart());
        EXPECT_EQ(tiltName, QStringLiteral("Head position"));
        EXPECT_EQ(tiltDescription, tilt);
        const auto [loadName, load] = spoken(detail.timeline().loadChart());
        EXPECT_EQ(loadName, QStringLiteral("Est. added neck load"));
        // The load's description opens with the caption shown on the chart. It names the unit, so
        // it is read from the chart and not written out for each locale.
        EXPECT_TRUE(load.startsWith(detail.timeline().loadChart()->content().caption + QLatin1Char(' ') + range));
        EXPECT_TRUE(load.endsWith(row.load + states)) << load.toStdString();
    }
}

TEST(SessionCards, TimelineDescriptionKeepsTheFirstPeakAndNeedsNoReadingsForTheStates)
{
    // The tilts average 19 / 4 = 4.75, read as 4.8. The loads above 5.4 are 0, 2.7, 2.7 and 0,
    // which average 1.35 and peak at 2.7, read as 1 and 3.
    const QList<SessionSample> series{{60, 3, 5.0}, {120, 9, 8.1}, {180, 9, 8.1}, {240, -2, 5.4}};
    // The good time lies just under an hour and is rounded to whole seconds before it is split
    // into units; otherwise it would read 59 minutes. The 0.2 seconds of poor time round to zero
    // and are still spoken.
    const SessionSummaryStats stats(PostureSession{.goodPostureDuration = 3599.6,
        .poorPostureDuration = 0.2,
        .sampleSeriesData = SessionSample::encodeSeries(series).value()});
    // Equal highs: the first reading holding the value names the time. Loads under neutral
    // count as none.
    EXPECT_EQ(stats.timelineDescription(SeriesMeasure::tilt, metric),
        QStringLiteral("Readings from 1 minute to 4 minutes into the session. Average 4.8 degrees, highest 9.0 "
                       "degrees at 2 minutes in, lowest -2.0 degrees. Good posture for 1 hour, looking down for 0 "
                       "seconds."));
    EXPECT_EQ(stats.timelineDescription(SeriesMeasure::addedLoad, metric),
        QStringLiteral("Readings from 1 minute to 4 minutes into the session. Average about 1 kilogram (estimated), "
                       "highest about 3 kilograms (estimated) at 2 minutes in, lowest about 0 kilograms (estimated). "
                       "Good posture for 1 hour, looking down for 0 seconds."));
    // Without readings the range and the figures are left out and the sentence on the states
    // stands alone. The 90 seconds read as 1 minute, since the rest is dropped.
    const SessionSummaryStats unrecorded(PostureSession{.goodPostureDuration = 90, .poorPostureDuration = 30});
    EXPECT_EQ(unrecorded.timelineDescription(SeriesMeasure::tilt, metric),
        QStringLiteral("Good posture for 1 minute, looking down for 30 seconds."));
}

TEST(SessionCards, WithoutARecordedSeriesTheCardSaysSoAndThePeakIsTheAverage)
{
    KitEnvironment kit;
    // Nothing recorded, and a series that does not decode.
    for (const QByteArray& data : {QByteArray(), QByteArrayLiteral("[{\"elapsed\":1,\"pitchDegrees\":2}]")}) {
        // Both kinds of data must end in the same result. The average of 5.0 kg lies under the
        // neutral load, so the added load has to read 0 and not a negative number.
        const SessionSummaryStats stats(PostureSession{.averageNeckLoadKg = 5.0, .sampleSeriesData = data});
        EXPECT_EQ(sessionTimelineCharts(stats, 130, metric), std::nullopt);
        const SessionTimelineCard card(stats, metric, 130);
        EXPECT_EQ(card.tiltChart(), nullptr);
        const std::vector<StatCardContent> tiles = sessionStatTiles(stats, StatDensity::compact, metric);
        // With no readings to search, the fifth tile falls back to the stored average.
        EXPECT_EQ(tiles[4].value, QStringLiteral("~5 kg est."));
        EXPECT_EQ(tiles[4].caption, QStringLiteral("+~0 kg above neutral"));
        EXPECT_TRUE(sessionStreakRows(stats.session(), metric).back().value.endsWith(QStringLiteral("(+~0 kg)")));
    }
}

TEST(SessionCards, DetailStacksTheSectionsAndTheGridFitsItsColumns)
{
    KitEnvironment kit;
    SessionDetailView detail(kit, SessionSummaryStats(test::recordedSession(40)), berlinIn("en_US"));
    ASSERT_NE(detail.timeline().tiltChart(), nullptr);
    EXPECT_EQ(detail.timeline().tiltChart()->content().height, 130);
    ASSERT_EQ(detail.grid().tiles().size(), 5u);
    // This has to be set before show(): the widget then goes through its full layout without a
    // window appearing on the screen.
    detail.setAttribute(Qt::WA_DontShowOnScreen);
    // Columns are at least 130 and as wide as the widest tile's texts need.
    const int column = detail.grid().columnMinimum();
    EXPECT_GE(column, 130);
    // The minimum is the widest tile's need rounded up to whole pixels, since rounding down could
    // cut off its text.
    EXPECT_EQ(column, coveringPixels(std::ranges::max(detail.grid().tiles() | std::views::transform([](StatCard* tile) {
        return statCardFittingWidth(tile->content());
    }))));
    // Three such columns with 12 between fit a point short of four; the fourth tile wraps.
    const int width = 4 * column + 3 * 12 - 1;
    detail.resize(width, detail.heightForWidth(width));
    detail.show();
    // The tiles get their places during layout, so pending events are run before any position is
    // read.
    QCoreApplication::processEvents();
    const auto& tiles = detail.grid().tiles();
    EXPECT_EQ(tiles[1]->x() - tiles[0]->x(), tiles[0]->width() + 12);
    EXPECT_EQ(tiles[3]->x(), tiles[0]->x());
    EXPECT_EQ(tiles[3]->y(), tiles[0]->y() + tiles[0]->height() + 12);
    // The spare width is shared among the columns: with a minimum of 130 the width is 555, and
    // (555 - 24) / 3 gives 177 each.
    EXPECT_GE(tiles[0]->width(), column);
}

// The fixture supplies the store and the model. The kit environment is a member, so it outlives
// the screens that the tests create as locals.
class SessionDetailScreenTest : public test::HistoryModelFixture {
protected:
    KitEnvironment m_kit;
};

TEST_F(SessionDetailScreenTest, DeletedSessionTurnsIntoThePlaceholderAndComesBackUnderItsID)
{
    const PostureSession session = test::recordedSession(120);
    // The second session stays behind when the first is removed, so the placeholder answers to the
    // missing session and not to an empty history.
    store({session, test::sessionAt(test::berlin(6, 19, 9))});
    auto model = makeModel();
    SessionDetailScreen screen(session.id, *model, m_kit);
    int headings = 0;
    // Connected after construction, so the counter leaves out whatever the constructor announced
    // and starts from the first change.
    QObject::connect(&screen, &SessionDetailScreen::headingChanged, [&] { ++headings; });

    // The listed record has no series; the detail reads it with one.
    ASSERT_FALSE(screen.showsPlaceholder());
    ASSERT_NE(screen.detail()->timeline().tiltChart(), nullptr);
    EXPECT_EQ(screen.detail()->timeline().tiltChart()->content().points.size(), 120u);
    EXPECT_EQ(screen.title(), model->sessionTitle(session));
    EXPECT_EQ(screen.subtitle(), QStringLiteral("50m \u00B7 82% good posture"));

    removeQuietly(session.id);
    model->reload();
    EXPECT_TRUE(screen.showsPlaceholder());
    EXPECT_EQ(screen.title(), QStringLiteral("Session"));
    EXPECT_TRUE(screen.subtitle().isEmpty());
    // Title and subtitle change together but are announced once.
    EXPECT_EQ(headings, 1);
    QAccessibleInterface* placeholder
        = QAccessible::queryAccessibleInterface(screen.findChild<QWidget*>(QStringLiteral("sessionUnavailable")));
    ASSERT_NE(placeholder, nullptr);
    // With no children the placeholder is read as one element under one name, and not as separate
    // pieces.
    EXPECT_EQ(placeholder->childCount(), 0);
    EXPECT_EQ(placeholder->text(QAccessible::Name), QStringLiteral("Session no longer available"));

    // The same record returns with its old ID. The screen holds on to that ID while it shows the
    // placeholder, so it finds the session again.
    store({session});
    model->reload();
    ASSERT_FALSE(screen.showsPlaceholder());
    EXPECT_NE(screen.detail()->timeline().tiltChart(), nullptr);
    EXPECT_EQ(screen.subtitle(), QStringLiteral("50m \u00B7 82% good posture"));
    EXPECT_EQ(headings, 2);
}

TEST_F(SessionDetailScreenTest, AnUnchangedSessionKeepsItsDetailAndAnEditedOneIsReadAgain)
{
    PostureSession session = test::recordedSession(10);
    store({session});
    auto model = makeModel();
    SessionDetailScreen screen(session.id, *model, m_kit);
    // The address serves as the identity of the detail view: the same pointer after a reload means
    // it was not rebuilt.
    const SessionDetailView* first = screen.detail();

    // Another session changes the list, but not the one on display, so the reload must leave the
    // detail alone.
    store({test::sessionAt(test::berlin(6, 18, 9))});
    model->reload();
    EXPECT_EQ(screen.detail(), first);

    // A later copy of the same session (a sync) replaces it in the list.
    session.endDate = session.endDate.addingSeconds(60);
    session.goodPostureDuration += 60;
    store({session});
    model->reload();
    EXPECT_NE(screen.detail(), first);
    // The extra minute makes 2,520 good seconds out of 3,060: 51 minutes, and 82.4% still reads
    // 82%.
    EXPECT_EQ(screen.subtitle(), QStringLiteral("51m \u00B7 82% good posture"));
}

} // namespace
} // namespace stelvane

/*
 * Pins down the CSV text of the session history and the dates in its export file names. One table
 * of edited sessions is compared with literal rows; the whole-file test builds its expected text
 * from the same row function, so it judges header, order, selection and encoding rather than field
 * contents. The fixture supplies a temporary store and a virtual clock, which the file name test
 * sets just past midnight.
 */
#include "app/screen_models/HistoryViewModel.h"
#include "tests/screen_models/HistoryModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace stelvane {
namespace {

using test::berlin;
using test::sessionAt;
using HistoryCsvTest = test::HistoryModelFixture;

const QString header = QStringLiteral("Start,End,Duration (s),Score,Nudges,Avg tilt (deg),Est. added neck load (kg)\n");

// QTime gets whole hours and minutes here; seconds, with their fraction, are added afterwards.
Date utc(int year, int month, int day, int hour, int minute, double second = 0.0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()))
        .addingSeconds(second);
}

// Each session's row and its line feed.
QString rows(const QList<PostureSession>& sessions)
{
    QString text;
    for (const PostureSession& session : sessions) {
        text += HistoryViewModel::csvRow(session) + QLatin1Char('\n');
    }
    return text;
}

// Half an hour on 2 March 2025: 1,500 s good, 300 s poor, 2 nudges, 0.2 rad down, 7 kg.
PostureSession marchSession()
{
    // Worked through, the row shows 1500 + 300 = 1800 s, a score of 1500 / 1800 = 83.3 as 83, 0.2
    // rad = 11.46 degrees as 11.5, and an added load of 1.6 from 7.0, which puts the neutral head
    // at 5.4 kg.
    return PostureSession{.startDate = utc(2025, 3, 2, 8, 0),
        .endDate = utc(2025, 3, 2, 8, 30),
        .goodPostureDuration = 1500.0,
        .poorPostureDuration = 300.0,
        .warningCount = 2,
        .averagePitchDelta = 0.2,
        .averageNeckLoadKg = 7.0};
}

// The program also runs under LC_ALL=de_DE.UTF-8, where printf would write "11,5".
TEST_F(HistoryCsvTest, aRowHoldsTheSevenFieldsWithAPointWhateverTheLocale)
{
    struct Row {
        const char* name;
        // A plain function pointer is enough because the edits capture nothing.
        void (*edit)(PostureSession&);
        const char* line;
    };
    const Row rows[] = {
        {"the worked example", [](PostureSession&) {}, "2025-03-02T08:00:00Z,2025-03-02T08:30:00Z,1800,83,2,11.5,1.6"},
        {"a load below a neutral head", [](PostureSession& s) { s.averageNeckLoadKg = 5.0; },
            "2025-03-02T08:00:00Z,2025-03-02T08:30:00Z,1800,83,2,11.5,0.0"},
        {"a load that is not a number",
            [](PostureSession& s) { s.averageNeckLoadKg = std::numeric_limits<double>::quiet_NaN(); },
            "2025-03-02T08:00:00Z,2025-03-02T08:30:00Z,1800,83,2,11.5,0.0"},
        {"a head tilted up", [](PostureSession& s) { s.averagePitchDelta = -3.2 * std::numbers::pi / 180.0; },
            "2025-03-02T08:00:00Z,2025-03-02T08:30:00Z,1800,83,2,-3.2,1.6"},
        {"nothing monitored, no nudges",
            [](PostureSession& s) {
                // With no monitored time there is no good share to work out, so the nudges decide:
                // none gives a score of 100.
                s.goodPostureDuration = 0.0;
                s.poorPostureDuration = 0.0;
                s.warningCount = 0;
            },
            "2025-03-02T08:00:00Z,2025-03-02T08:30:00Z,0,100,0,11.5,1.6"},
        {"nothing monitored, with nudges",
            [](PostureSession& s) {
                // The two nudges of marchSession stay, which turns the score of the same empty
                // session into 0.
                s.goodPostureDuration = 0.0;
                s.poorPostureDuration = 0.0;
            },
            "2025-03-02T08:00:00Z,2025-03-02T08:30:00Z,0,0,2,11.5,1.6"},
        // Fractions of a second are cut, and halves go to the even digit as printf's do.
        {"fractions",
            [](PostureSession& s) {
                s.startDate = s.startDate.addingSeconds(0.9);
                // 1500.5 lies halfway between two whole numbers and goes to the even one, 1500.
                s.goodPostureDuration = 1500.5;
                s.poorPostureDuration = 0.0;
            },
            "2025-03-02T08:00:00Z,2025-03-02T08:30:00Z,1500,100,2,11.5,1.6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh session for each row keeps one row's edit out of the next.
        PostureSession session = marchSession();
        row.edit(session);
        EXPECT_EQ(HistoryViewModel::csvRow(session), QString::fromLatin1(row.line));
    }
}

TEST_F(HistoryCsvTest, theFileIsTheHeaderAndOneLineEachNewestFirstOfTheSelectionOrOfEverything)
{
    const auto empty = makeModel();
    EXPECT_EQ(empty->makeCSV(), header);

    const PostureSession first = sessionAt(berlin(6, 10, 9));
    const PostureSession second = sessionAt(berlin(6, 11, 9));
    const PostureSession third = sessionAt(berlin(6, 12, 9));
    storeQuietly({first, second, third});
    // Made only after the rows are saved, because storeQuietly moves no revision.
    const auto model = makeModel();
    const QString all = model->makeCSV();
    EXPECT_EQ(all, header + rows({third, second, first}));

    // The ids are given oldest first, yet the rows are expected newest first: the order of the
    // selection doesn't matter.
    model->setSelection({first.id, third.id});
    EXPECT_EQ(model->makeCSV(), header + rows({third, first}));
    // These three bytes are the UTF-8 byte order mark, which the file must not begin with.
    EXPECT_FALSE(model->makeCSV().toUtf8().startsWith("\xEF\xBB\xBF"));
}

TEST_F(HistoryCsvTest, fileNamesCarryTheUtcDateNotTheLocalOne)
{
    // Half past midnight on 21 June in Berlin is still 20 June in UTC.
    m_clock.setWallClock(berlin(6, 21, 0, 30));
    const auto model = makeModel();
    EXPECT_EQ(model->csvFileName(), QStringLiteral("Stelvane-2024-06-20.csv"));
    EXPECT_EQ(model->backupFileName(), QStringLiteral("Stelvane-Backup-2024-06-20.stelvanebackup"));
}

} // namespace
} // namespace stelvane

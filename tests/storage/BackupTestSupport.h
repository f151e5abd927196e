/*
 * Gives failed backup tests readable values and supplies their input data. GoogleTest finds the
 * PrintTo overloads through argument-dependent lookup, so they sit outside the nested test
 * namespace that holds the helpers.
 */
#pragma once

#include "app/storage/SessionBackupDocument.h"
#include "app/storage/SessionImportOutcome.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <ostream>

namespace stelvane {

inline void PrintTo(const SessionBackupError& error, std::ostream* out)
{
    *out << "SessionBackupError(" << static_cast<int>(error.kind) << ", \"" << error.detail.toStdString() << "\", "
         << error.found << ", " << error.supported << ")";
}

inline void PrintTo(const SessionBackupIssue& issue, std::ostream* out)
{
    *out << "{" << issue.index << ", \"" << issue.reason.toStdString() << "\"}";
}

namespace test {

inline QByteArray backupFixture(const char* name)
{
    // The folder macro has to expand to a plain string literal, because it is joined to the suffix
    // at compile time.
    QFile file(QStringLiteral(STELVANE_TEST_DATA "/backup/") + QString::fromLatin1(name));
    // EXPECT does not leave the function, so a missing file fails the test and still returns an
    // empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// 2025-03-13T08:00:00Z, as seconds since 2001.
constexpr Date march13{763'545'600.0};

// A record that passes every check: fifty minutes, 2,400 s good, 600 s poor, three points.
inline SessionBackupRecord validRecord(QUuid id = QUuid::createUuid())
{
    // The last two samples both begin with 10.0, so a repeated value there has to pass the checks.
    return SessionBackupRecord{
        .id = id,
        .startDate = march13,
        .endDate = march13.addingSeconds(3000.0),
        .goodPostureDuration = 2400.0,
        .poorPostureDuration = 600.0,
        .warningCount = 12,
        .longestGoodStreak = 900.0,
        .longestPoorStreak = 120.5,
        .averagePitchDelta = 0.2,
        .sensitivityRaw = QStringLiteral("strict"),
        .averageNeckLoadKg = 9.5,
        .samples = {{5.0, 1.5, 5.4}, {10.0, 21.0, 12.25}, {10.0, -3.75, 7.125}},
        .breaksTaken = 1,
    };
}

} // namespace test
} // namespace stelvane

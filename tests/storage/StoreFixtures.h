#pragma once

#include "app/model/PostureSession.h"
#include "tests/support/FileModes.h"
#include "tests/support/LogCapture.h"

#include <QString>
#include <QStringList>

#include <tuple>

namespace stelvane::test {

enum class SideFiles {
    // Closed cleanly: everything in the main file, no "-wal" or "-shm".
    checkpointed,
    // Left as a running program leaves it: the empty table in the main file, the rows only in
    // "-wal", with "-shm" beside it.
    leftBehind,
};

// Writes a session store as an earlier release left it: its own column order, only the
// columns it wrote filled (the rest NULL), sensitivity "strict", WAL mode.
void writeLegacyStore(const QString& path, int rows, SideFiles sideFiles = SideFiles::checkpointed);

// Every stored field of a record, for comparing records by value.
inline auto storedFields(const PostureSession& s)
{
    return std::tuple(s.id, s.startDate, s.endDate, s.goodPostureDuration, s.poorPostureDuration, s.warningCount,
        s.longestGoodStreak, s.longestPoorStreak, s.averagePitchDelta, s.sensitivityRaw, s.averageNeckLoadKg,
        s.sampleSeriesData, s.breaksTaken);
}

// Runs one fixed statement on a store file through its own connection.
void executeOn(const QString& path, const char* sql);

} // namespace stelvane::test

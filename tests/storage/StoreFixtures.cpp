/*
 * Builds and alters SQLite store files for tests through the C API. Each function opens its own
 * connection and closes it before returning, so the code under test meets a file nobody holds
 * open.
 */
#include "tests/storage/StoreFixtures.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace stelvane::test {

namespace {

// ASSERT_EQ leaves only this function: a failure is recorded and the caller goes on to its next
// step.
void check(sqlite3* db, int result)
{
    ASSERT_EQ(result, SQLITE_OK) << sqlite3_errmsg(db);
}

} // namespace

void writeLegacyStore(const QString& path, int rows, SideFiles sideFiles)
{
    sqlite3* db = nullptr;
    check(db,
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
    check(db,
        sqlite3_exec(db, R"(
PRAGMA journal_mode = WAL;
CREATE TABLE ZPOSTURESESSION (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,
    ZWARNINGCOUNT INTEGER, ZBREAKSTAKEN INTEGER, ZAVERAGENECKLOADKG FLOAT, ZAVERAGEPITCHDELTA FLOAT,
    ZENDDATE TIMESTAMP, ZGOODPOSTUREDURATION FLOAT, ZLONGESTGOODSTREAK FLOAT, ZLONGESTPOORSTREAK FLOAT,
    ZPOORPOSTUREDURATION FLOAT, ZSTARTDATE TIMESTAMP, ZSENSITIVITYRAW VARCHAR, ZID BLOB, ZSAMPLESERIESDATA BLOB);
CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);
)",
            nullptr, nullptr, nullptr));
    if (sideFiles == SideFiles::leftBehind) {
        // The empty table reaches the main file; the rows stay in the log.
        check(db, sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr));
        // Keeps the insert below from moving its rows into the main file on commit.
        check(db, sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr));
        // Closing the last connection normally checkpoints the log and deletes it; this leaves it
        // in place.
        check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr));
    }
    sqlite3_stmt* insert = nullptr;
    // Rows count from 1 and start an hour apart: the first runs from 700003600 to 700003660. With
    // rows at 0 the first SELECT yields nothing and the table stays empty.
    check(db,
        sqlite3_prepare_v2(db, R"(
WITH RECURSIVE n(i) AS (SELECT 1 WHERE ?1 > 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)
INSERT INTO ZPOSTURESESSION (Z_ENT, Z_OPT, ZID, ZSTARTDATE, ZENDDATE, ZGOODPOSTUREDURATION, ZSENSITIVITYRAW)
SELECT 1, 1, randomblob(16), 700000000.0 + i * 3600, 700000060.0 + i * 3600, 60, 'strict' FROM n
)",
            -1, &insert, nullptr));
    sqlite3_bind_int(insert, 1, rows);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
    // Must come before the close, which fails while a statement is still open.
    sqlite3_finalize(insert);
    check(db, sqlite3_close(db));
}

void executeOn(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    check(db,
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
    check(db, sqlite3_close(db));
}

} // namespace stelvane::test

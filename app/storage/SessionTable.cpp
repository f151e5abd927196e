/*
 * Reads and writes sessions as rows of one SQLite table. prepareSchema brings the table to the
 * current columns and indexes and has to succeed before the other functions can rely on them. A
 * fetch picks one of six fixed statements, binds its values and turns rows into sessions by column
 * position, so the SELECT lists and readRow must keep the same order; the insert text and its
 * binds are tied in the same way. No function here opens a transaction, so a caller that needs
 * several changes to stand or fall together must hold one around them.
 */
#include "app/storage/SessionTable.h"

#include "app/model/SensitivityLevel.h"

#include <algorithm>
#include <array>

namespace stelvane::SessionTable {

namespace {

// A column an older table may lack, and the statement that adds it. Both must name the same
// column: otherwise the column would still look missing on the next run and be added again, which
// SQLite refuses. Z_PK has no entry because SQLite cannot add a primary key column to an existing
// table.
struct ColumnAddition {
    const char* name;
    SqlText addition;
};

// Column defaults are the record's defaults: the distant past for dates, 5.4 kg for the load.
constexpr std::array columnAdditions{
    ColumnAddition{"Z_ENT", "ALTER TABLE ZPOSTURESESSION ADD COLUMN Z_ENT INTEGER"},
    ColumnAddition{"Z_OPT", "ALTER TABLE ZPOSTURESESSION ADD COLUMN Z_OPT INTEGER"},
    ColumnAddition{"ZID", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZID BLOB"},
    ColumnAddition{"ZSTARTDATE", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZSTARTDATE TIMESTAMP DEFAULT -63114076800.0"},
    ColumnAddition{"ZENDDATE", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZENDDATE TIMESTAMP DEFAULT -63114076800.0"},
    ColumnAddition{
        "ZGOODPOSTUREDURATION", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZGOODPOSTUREDURATION FLOAT DEFAULT 0"},
    ColumnAddition{
        "ZPOORPOSTUREDURATION", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZPOORPOSTUREDURATION FLOAT DEFAULT 0"},
    ColumnAddition{"ZWARNINGCOUNT", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZWARNINGCOUNT INTEGER DEFAULT 0"},
    ColumnAddition{"ZLONGESTGOODSTREAK", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZLONGESTGOODSTREAK FLOAT DEFAULT 0"},
    ColumnAddition{"ZLONGESTPOORSTREAK", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZLONGESTPOORSTREAK FLOAT DEFAULT 0"},
    ColumnAddition{"ZAVERAGEPITCHDELTA", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZAVERAGEPITCHDELTA FLOAT DEFAULT 0"},
    ColumnAddition{
        "ZSENSITIVITYRAW", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZSENSITIVITYRAW VARCHAR DEFAULT 'balanced'"},
    ColumnAddition{"ZAVERAGENECKLOADKG", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZAVERAGENECKLOADKG FLOAT DEFAULT 5.4"},
    ColumnAddition{"ZSAMPLESERIESDATA", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZSAMPLESERIESDATA BLOB DEFAULT X''"},
    ColumnAddition{"ZBREAKSTAKEN", "ALTER TABLE ZPOSTURESESSION ADD COLUMN ZBREAKSTAKEN INTEGER DEFAULT 0"},
};

// Leaves an existing table as it is, however old, which is why the additions above exist. A column
// or default changed here needs the same change there, or new and upgraded tables would differ. As
// an INTEGER PRIMARY KEY, Z_PK is the row id itself, so the last inserted row id is the session's
// key.
constexpr SqlText createTable = R"(
CREATE TABLE IF NOT EXISTS ZPOSTURESESSION (
    Z_PK INTEGER PRIMARY KEY,
    Z_ENT INTEGER,
    Z_OPT INTEGER,
    ZID BLOB,
    ZSTARTDATE TIMESTAMP DEFAULT -63114076800.0,
    ZENDDATE TIMESTAMP DEFAULT -63114076800.0,
    ZGOODPOSTUREDURATION FLOAT DEFAULT 0,
    ZPOORPOSTUREDURATION FLOAT DEFAULT 0,
    ZWARNINGCOUNT INTEGER DEFAULT 0,
    ZLONGESTGOODSTREAK FLOAT DEFAULT 0,
    ZLONGESTPOORSTREAK FLOAT DEFAULT 0,
    ZAVERAGEPITCHDELTA FLOAT DEFAULT 0,
    ZSENSITIVITYRAW VARCHAR DEFAULT 'balanced',
    ZAVERAGENECKLOADKG FLOAT DEFAULT 5.4,
    ZSAMPLESERIESDATA BLOB DEFAULT X'',
    ZBREAKSTAKEN INTEGER DEFAULT 0
))";

// The second index holds every column but the series, so summaries, streaks and progress read
// the index alone and never touch the large series values in the table.
constexpr SqlText createIndexes = R"(
CREATE INDEX IF NOT EXISTS ZPOSTURESESSION_ZID_INDEX ON ZPOSTURESESSION (ZID);
CREATE INDEX IF NOT EXISTS ZPOSTURESESSION_SUMMARY_INDEX ON ZPOSTURESESSION (
    ZSTARTDATE, ZID, ZENDDATE, ZGOODPOSTUREDURATION, ZPOORPOSTUREDURATION, ZWARNINGCOUNT,
    ZLONGESTGOODSTREAK, ZLONGESTPOORSTREAK, ZAVERAGEPITCHDELTA, ZSENSITIVITYRAW,
    ZAVERAGENECKLOADKG, ZBREAKSTAKEN)
)";

// Joins fixed fragments into one fixed statement text at compile time.
template <std::size_t... N>
consteval auto joined(const char (&... parts)[N])
{
    // Each N counts its literal's terminator; those are dropped and one is added back. Joining
    // "ab" and "cde" gives 3 + 4 - 2 + 1 = 6, five characters and one terminator.
    std::array<char, (N + ...) - sizeof...(N) + 1> text{};
    // The fold below runs from left to right, so `at` stands just past the fragment copied last.
    std::size_t at = 0;
    ((std::copy_n(parts, N - 1, text.begin() + at), at += N - 1), ...);
    text.back() = '\0';
    return text;
}

// The column order every fetch returns; the summary form reads NULL for the series.
constexpr char selectFull[] = "SELECT Z_PK, ZID, ZSTARTDATE, ZENDDATE, ZGOODPOSTUREDURATION, "
                              "ZPOORPOSTUREDURATION, ZWARNINGCOUNT, ZLONGESTGOODSTREAK, ZLONGESTPOORSTREAK, "
                              "ZAVERAGEPITCHDELTA, ZSENSITIVITYRAW, ZAVERAGENECKLOADKG, ZSAMPLESERIESDATA, "
                              "ZBREAKSTAKEN FROM ZPOSTURESESSION";
// The NULL keeps ZBREAKSTAKEN at position 13, so readRow serves both forms. Z_PK is not listed in
// the summary index, yet the index can answer it, because SQLite stores the row id in every index
// entry. Naming a column here that the index lacks would send each summary read back to the table.
constexpr char selectSummary[] = "SELECT Z_PK, ZID, ZSTARTDATE, ZENDDATE, ZGOODPOSTUREDURATION, "
                                 "ZPOORPOSTUREDURATION, ZWARNINGCOUNT, ZLONGESTGOODSTREAK, ZLONGESTPOORSTREAK, "
                                 "ZAVERAGEPITCHDELTA, ZSENSITIVITYRAW, ZAVERAGENECKLOADKG, NULL, "
                                 "ZBREAKSTAKEN FROM ZPOSTURESESSION";
// The fragments are joined without a separator, so each one after the first begins with its own
// space.
constexpr char whereId[] = " WHERE ZID = ?1";
// Includes the start and excludes the end, as SessionFetch::matches does, so adjoining ranges
// never return a session twice.
constexpr char whereStartRange[] = " WHERE ZSTARTDATE >= ?1 AND ZSTARTDATE < ?2";
// SQLite sorts NULL below every value, so a row without a start date comes last, in keeping with
// the default date readRow gives it. Rows with equal dates have no fixed order among themselves.
constexpr char newestFirst[] = " ORDER BY ZSTARTDATE DESC";

constexpr auto fetchAll = joined(selectFull, newestFirst);
constexpr auto fetchAllSummaries = joined(selectSummary, newestFirst);
constexpr auto fetchById = joined(selectFull, whereId, newestFirst);
constexpr auto fetchByIdSummary = joined(selectSummary, whereId, newestFirst);
constexpr auto fetchStartRange = joined(selectFull, whereStartRange, newestFirst);
constexpr auto fetchStartRangeSummaries = joined(selectSummary, whereStartRange, newestFirst);

// IS NOT, so a row without an identifier still counts as another session.
constexpr char fromEarlier[] = " FROM ZPOSTURESESSION WHERE ZSTARTDATE < ?1 AND ZID IS NOT ?2";
// The comparison is strict, so another session that starts at exactly the given date is not
// counted as earlier.
constexpr auto countEarlierText = joined("SELECT COUNT(*)", fromEarlier);
constexpr auto longestGoodStreakEarlierText = joined("SELECT MAX(ZLONGESTGOODSTREAK)", fromEarlier);

// Picks among fixed texts instead of building one, so request values reach SQL only as bound
// parameters.
SqlText fetchText(const SessionFetch& request)
{
    const bool full = request.series() == SessionFetch::Series::included;
    switch (request.filter()) {
    case SessionFetch::Filter::all:
        break;
    case SessionFetch::Filter::id:
        return full ? SqlText(fetchById.data()) : SqlText(fetchByIdSummary.data());
    case SessionFetch::Filter::startRange:
        return full ? SqlText(fetchStartRange.data()) : SqlText(fetchStartRangeSummaries.data());
    }
    return full ? SqlText(fetchAll.data()) : SqlText(fetchAllSummaries.data());
}

// SQLite reads NULL as 0 when asked for a number. That suits the columns whose default is 0, which
// readRow reads directly, but a NULL neck load has to come out as 5.4, and a NULL date as the
// default date.
double doubleOr(const SqlStatement& row, int column, double fallback)
{
    return row.isNull(column) ? fallback : row.columnDouble(column);
}

// The stored sensitivity; the known levels share one text each, which a whole history read
// would otherwise allocate once a row.
QString sensitivityOf(const SqlStatement& row, int column)
{
    // Built on the first call and only read afterwards; C++ runs this initialisation once even if
    // two threads get here together. Returning one of these strings shares its text instead of
    // allocating it again.
    static const auto known = [] {
        constexpr auto levels = allCases<SensitivityLevel>();
        std::array<QString, levels.size()> texts;
        std::ranges::transform(levels, texts.begin(), [](SensitivityLevel level) { return toRaw(level); });
        return texts;
    }();
    // The known texts are ASCII, so bytes that equal one read as Latin-1 are that text.
    const QLatin1StringView bytes(row.columnBytes(column));
    for (const QString& text : known) {
        if (text == bytes) {
            return text;
        }
    }
    // A level this build does not know is kept as it was stored, not replaced by the default.
    return row.columnText(column);
}

StoredSession readRow(const SqlStatement& row)
{
    // Identifiers are RFC 4122 bytes; anything else reads as the nil identifier.
    const QByteArrayView idBytes = row.columnBytes(1);
    // The size check comes first because a missing or damaged identifier can have any length: NULL
    // gives 0 bytes and so the nil identifier.
    const QUuid id = idBytes.size() == 16 ? QUuid::fromRfc4122(idBytes) : QUuid();
    // The fallbacks come from the record type itself, so they are not repeated here. They are made
    // once, as readRow runs for each row.
    static const PostureSession defaults{.id = QUuid()};
    // The numbers are positions in the SELECT lists, from 0 for Z_PK to 13 for ZBREAKSTAKEN. A
    // column put in the middle of those lists shifts every number after it.
    return StoredSession{
        .key = row.columnInt64(0),
        .session = PostureSession{
            .id = id,
            .startDate = Date{doubleOr(row, 2, defaults.startDate.secondsSinceReference)},
            .endDate = Date{doubleOr(row, 3, defaults.endDate.secondsSinceReference)},
            .goodPostureDuration = row.columnDouble(4),
            .poorPostureDuration = row.columnDouble(5),
            .warningCount = row.columnInt64(6),
            .longestGoodStreak = row.columnDouble(7),
            .longestPoorStreak = row.columnDouble(8),
            .averagePitchDelta = row.columnDouble(9),
            .sensitivityRaw = row.isNull(10) ? defaults.sensitivityRaw : sensitivityOf(row, 10),
            .averageNeckLoadKg = doubleOr(row, 11, defaults.averageNeckLoadKg),
            .sampleSeriesData = row.columnBlob(12),
            .breaksTaken = row.columnInt64(13),
        },
    };
}

// Steps through the statement until it reports no more rows. `visit` gets the statement itself,
// standing on the current row, so it must copy what it needs before the next step. If a step
// fails, the rows before it have already been visited.
template <class Visit>
std::expected<void, StoreError> forEachRow(SqlStatement& statement, Visit visit)
{
    while (true) {
        auto row = statement.step();
        if (!row) {
            return std::unexpected(row.error());
        }
        if (!*row) {
            return {};
        }
        visit(statement);
    }
}

// An aggregate over the earlier rows, stepped to its one row.
std::expected<SqlStatement, StoreError> earlierAggregate(
    SqlDatabase& database, SqlText text, Date date, const QUuid& excluded)
{
    auto statement = database.prepare(text);
    if (!statement) {
        return statement;
    }
    // The identifier is bound in the 16-byte form that insert stores; bound as text it would equal
    // no stored blob, and the session would not be excluded.
    statement->bind(1, date.secondsSinceReference).bind(2, excluded.toRfc4122());
    // An aggregate without GROUP BY gives one row even for an empty table, so finding none is an
    // error.
    if (auto row = statement->stepOntoRow("an aggregate"); !row) {
        return std::unexpected(row.error());
    }
    // Still standing on its row, so the caller can read column 0 straight away.
    return statement;
}

std::expected<QSet<QString>, StoreError> existingColumns(SqlDatabase& database)
{
    auto statement = database.prepare("SELECT name FROM pragma_table_info('ZPOSTURESESSION')");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    QSet<QString> names;
    auto done = forEachRow(*statement, [&names](const SqlStatement& row) { names.insert(row.columnText(0)); });
    if (!done) {
        return std::unexpected(done.error());
    }
    return names;
}

} // namespace

std::expected<void, StoreError> prepareSchema(SqlDatabase& database)
{
    if (auto created = database.execute(createTable); !created) {
        return created;
    }
    auto columns = existingColumns(database);
    if (!columns) {
        return std::unexpected(columns.error());
    }
    for (const auto& addition : columnAdditions) {
        // Adding only what is missing lets this run at every opening: on a current table the loop
        // changes nothing. If an addition fails, the columns added before it are found the next
        // time and passed over.
        if (!columns->contains(QString::fromLatin1(addition.name))) {
            if (auto added = database.execute(addition.addition); !added) {
                return added;
            }
        }
    }
    // Comes last because the summary index names columns that an older table gets only in the loop
    // above.
    return database.execute(createIndexes);
}

namespace {

// The one integer a query without parameters answers; `what` names it in the error.
std::expected<qint64, StoreError> integerOf(SqlDatabase& database, SqlText sql, const char* what)
{
    auto statement = database.prepare(sql);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (auto row = statement->stepOntoRow(what); !row) {
        return std::unexpected(row.error());
    }
    return statement->columnInt64(0);
}

} // namespace

// Has to visit an entry for every row; holdsAnyRow answers the simpler question without that.
std::expected<qint64, StoreError> rowCount(SqlDatabase& database)
{
    return integerOf(database, "SELECT COUNT(*) FROM ZPOSTURESESSION", "counting sessions");
}

std::expected<bool, StoreError> holdsAnyRow(SqlDatabase& database)
{
    // EXISTS stops at the first row, so the cost does not grow with the history. It answers 0 or
    // 1, turned into a bool below.
    const auto exists = integerOf(database, "SELECT EXISTS (SELECT 1 FROM ZPOSTURESESSION)", "looking for a session");
    if (!exists) {
        return std::unexpected(exists.error());
    }
    return *exists != 0;
}

namespace {

// The statement of a request with its values bound.
std::expected<SqlStatement, StoreError> prepareFetch(SqlDatabase& database, const SessionFetch& request)
{
    auto statement = database.prepare(fetchText(request));
    if (!statement) {
        return statement;
    }
    // The parameter numbers follow the text fetchText chose: one for an identifier, two for a
    // range. A fetch of everything has none, so nothing is bound.
    if (request.filter() == SessionFetch::Filter::id) {
        statement->bind(1, request.id().toRfc4122());
    } else if (request.filter() == SessionFetch::Filter::startRange) {
        statement->bind(1, request.start().secondsSinceReference).bind(2, request.end().secondsSinceReference);
    }
    return statement;
}

// The rows of a request, each made by `make` and appended to a `Rows` list.
template <class Rows, class Make>
std::expected<Rows, StoreError> fetchRows(SqlDatabase& database, const SessionFetch& request, Make make)
{
    auto statement = prepareFetch(database, request);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    Rows rows;
    if (request.filter() == SessionFetch::Filter::all) {
        // Counting over the smallest index costs far less than growing a long history's
        // list step by step, with every row moved at each step.
        if (auto count = rowCount(database)) {
            rows.reserve(static_cast<typename Rows::size_type>(std::max<qint64>(*count, 0)));
        }
    }
    auto done = forEachRow(*statement, [&rows, &make](const SqlStatement& row) { rows.push_back(make(row)); });
    // A failure part way drops the rows read so far, so a caller never takes a partial list for
    // the whole history.
    if (!done) {
        return std::unexpected(done.error());
    }
    return rows;
}

} // namespace

std::expected<std::vector<StoredSession>, StoreError> fetch(SqlDatabase& database, const SessionFetch& request)
{
    return fetchRows<std::vector<StoredSession>>(database, request, readRow);
}

std::expected<QList<PostureSession>, StoreError> fetchSessions(SqlDatabase& database, const SessionFetch& request)
{
    // Drops the row key, for callers that only need the sessions themselves.
    return fetchRows<QList<PostureSession>>(
        database, request, [](const SqlStatement& row) { return readRow(row).session; });
}

std::expected<void, StoreError> visitSessions(
    SqlDatabase& database, const SessionFetch& request, const std::function<void(PostureSession)>& visit)
{
    auto statement = prepareFetch(database, request);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    // Hands over one session at a time and keeps none, so memory does not grow with the history.
    // Unlike the fetches above, an error can arrive after `visit` has already received sessions,
    // and the caller has to allow for that.
    return forEachRow(*statement, [&visit](const SqlStatement& row) { visit(readRow(row).session); });
}

std::expected<qint64, StoreError> countEarlier(SqlDatabase& database, Date date, const QUuid& excluded)
{
    auto statement = earlierAggregate(database, countEarlierText.data(), date, excluded);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    return statement->columnInt64(0);
}

std::expected<double, StoreError> longestGoodStreakEarlier(SqlDatabase& database, Date date, const QUuid& excluded)
{
    auto statement = earlierAggregate(database, longestGoodStreakEarlierText.data(), date, excluded);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    // MAX over no rows is NULL.
    return doubleOr(*statement, 0, 0.0);
}

// Z_PK is left out so that SQLite assigns the key. The placeholders ?1 to ?13 are filled by insert
// in the same order; a new column needs its name, its placeholder and its bind together.
std::expected<SqlStatement, StoreError> prepareInsertion(SqlDatabase& database)
{
    return database.prepare(R"(
INSERT INTO ZPOSTURESESSION (Z_ENT, Z_OPT, ZID, ZSTARTDATE, ZENDDATE, ZGOODPOSTUREDURATION,
    ZPOORPOSTUREDURATION, ZWARNINGCOUNT, ZLONGESTGOODSTREAK, ZLONGESTPOORSTREAK, ZAVERAGEPITCHDELTA,
    ZSENSITIVITYRAW, ZAVERAGENECKLOADKG, ZSAMPLESERIESDATA, ZBREAKSTAKEN)
VALUES (1, 1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13))");
}

std::expected<qint64, StoreError> insert(SqlDatabase& database, SqlStatement& insertion, const PostureSession& session)
{
    // SQLite refuses new values on a statement that has run and not been reset, so this comes
    // before the binds; on a fresh statement it does no harm. All 13 parameters are then bound
    // again, so nothing of the previous session is left in them.
    insertion.reset();
    insertion.bind(1, session.id.toRfc4122())
        .bind(2, session.startDate.secondsSinceReference)
        .bind(3, session.endDate.secondsSinceReference)
        .bind(4, session.goodPostureDuration)
        .bind(5, session.poorPostureDuration)
        .bind(6, session.warningCount)
        .bind(7, session.longestGoodStreak)
        .bind(8, session.longestPoorStreak)
        .bind(9, session.averagePitchDelta)
        .bind(10, session.sensitivityRaw)
        .bind(11, session.averageNeckLoadKg)
        .bind(12, session.sampleSeriesData)
        .bind(13, session.breaksTaken);
    if (auto done = insertion.run(); !done) {
        return std::unexpected(done.error());
    }
    // Read right after the insert, since another insert on this connection would replace it.
    return database.lastInsertRowId();
}

// Deletes first, then inserts, and returns the new keys in the order of the indexes: the key at
// position 2 belongs to `insertionAt(2)`. After an error the changes already made are not undone
// here; that is left to the caller's transaction.
std::expected<std::vector<qint64>, StoreError> write(SqlDatabase& database, const QSet<qint64>& deletedKeys,
    std::size_t insertionCount, const std::function<PostureSession(std::size_t)>& insertionAt)
{
    if (!deletedKeys.isEmpty()) {
        auto deletion = database.prepare("DELETE FROM ZPOSTURESESSION WHERE Z_PK = ?1");
        if (!deletion) {
            return std::unexpected(deletion.error());
        }
        // One statement serves all the keys. A key with no row deletes nothing, and SQLite does
        // not treat that as an error.
        for (const qint64 key : deletedKeys) {
            deletion->reset();
            if (auto done = deletion->bind(1, key).run(); !done) {
                return std::unexpected(done.error());
            }
        }
    }
    std::vector<qint64> keys;
    // A call that only deletes ends here, without preparing an insert.
    if (insertionCount == 0) {
        return keys;
    }
    auto insertion = prepareInsertion(database);
    if (!insertion) {
        return std::unexpected(insertion.error());
    }
    keys.reserve(insertionCount);
    for (std::size_t index = 0; index < insertionCount; ++index) {
        // Asks for each session once, in rising order, and holds it only until its row is written.
        // The source can therefore load or give up its sessions one by one.
        auto key = insert(database, *insertion, insertionAt(index));
        if (!key) {
            return std::unexpected(key.error());
        }
        keys.push_back(*key);
    }
    return keys;
}

} // namespace stelvane::SessionTable

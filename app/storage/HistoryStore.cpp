/*
 * Answers history queries from the model context, reducing the rows to one record per identifier
 * and grouping them by calendar day where a summary is wanted. Changes are put into the context
 * and saved, with an open insert batch committed first, and revision then tells listeners to read
 * again. While an outside write is registered, saveContext only notes that a save is owed;
 * endExternalWrite or callOffExternalWrites makes it later. Screen reads report their outcome
 * through noteRead, whereas the comparison reads go straight to the context and leave the flag
 * alone.
 */
#include "app/storage/HistoryStore.h"

#include "app/foundation/ApplicationThread.h"
#include "app/foundation/Clock.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"
#include "app/storage/ExternalWrite.h"
#include "app/storage/ModelContext.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>

#include <utility>
#include <vector>

namespace stelvane {

// The context and the clock are borrowed, not owned, so both must outlive the store.
HistoryStore::HistoryStore(ModelContext& modelContext, const Clock& clock, Calendar calendar, QObject* parent)
    : QObject(parent)
    , m_modelContext(&modelContext)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
{
}

void HistoryStore::setRevision(qint64 revision)
{
    if (assignIfChanged(m_revision, revision)) {
        Q_EMIT revisionChanged();
    }
}

void HistoryStore::setLastSaveFailed(bool failed)
{
    if (assignIfChanged(m_lastSaveFailed, failed)) {
        Q_EMIT lastSaveFailedChanged();
    }
}

void HistoryStore::noteRead(const StoreError* failure) const
{
    const bool failed = failure != nullptr;
    // Only a change of outcome gets past here: of three failed reads in a row the first logs and
    // signals, the other two return, and the next good read signals once more.
    if (failed == m_lastReadFailed) {
        return;
    }
    m_lastReadFailed = failed;
    if (failed) {
        qCCritical(lcHistory).noquote() << QStringLiteral("Reading history failed: %1").arg(failure->message);
    } else {
        qCInfo(lcHistory) << "Reading history works again";
    }
    // The flag is state of the store, not of the query that found it out.
    Q_EMIT const_cast<HistoryStore*>(this)->lastReadFailedChanged();
}

std::expected<QList<PostureSession>, StoreError> HistoryStore::fetchList(const SessionFetch& request) const
{
    auto fetched = m_modelContext->fetchSessions(request);
    noteRead(fetched ? nullptr : &fetched.error());
    return fetched;
}

QList<PostureSession> HistoryStore::fetchSessions(const SessionFetch& request) const
{
    return fetchList(request).value_or(QList<PostureSession>{});
}

std::expected<QList<PostureSession>, StoreError> HistoryStore::allSessions(SessionFetch::Series series) const
{
    const auto request = SessionFetch::all();
    // Lists with the series are read afresh on each call; only the lighter form is kept in
    // m_lastSummaryRead.
    if (series == SessionFetch::Series::included) {
        auto fetched = fetchList(request);
        if (!fetched) {
            return fetched;
        }
        return uniqueSessions(*fetched);
    }
    // Taken before the read: a commit of another connection in between moves the stamp, and
    // the next call reads again.
    const auto stamp = m_modelContext->settledStamp();
    if (!stamp) {
        noteRead(&stamp.error());
        return std::unexpected(stamp.error());
    }
    // An empty stamp cannot be compared with anything, so without one the kept list is not reused
    // here, and the new list is not kept below.
    if (*stamp && m_lastSummaryRead && m_lastSummaryRead->stamp == **stamp) {
        // A repeated answer counts as a successful read too, and so ends a run of failures.
        noteRead(nullptr);
        return m_lastSummaryRead->sessions;
    }
    auto fetched = fetchList(request.withoutSeries());
    if (!fetched) {
        m_lastSummaryRead.reset();
        return fetched;
    }
    QList<PostureSession> unique = uniqueSessions(*fetched);
    if (*stamp) {
        m_lastSummaryRead = SummaryRead{**stamp, unique};
    } else {
        m_lastSummaryRead.reset();
    }
    return unique;
}

std::expected<QList<PostureSession>, StoreError> HistoryStore::sessionsStartingIn(Date start, Date end) const
{
    return m_modelContext->fetchSessions(SessionFetch::startingIn(start, end).withoutSeries());
}

std::expected<qint64, StoreError> HistoryStore::countOfSessionsBefore(Date date, const QUuid& excluded) const
{
    return m_modelContext->countEarlier(date, excluded);
}

std::expected<double, StoreError> HistoryStore::longestGoodStreakBefore(Date date, const QUuid& excluded) const
{
    return m_modelContext->longestGoodStreakEarlier(date, excluded);
}

std::optional<DateInterval> HistoryStore::dayInterval(Date date) const
{
    // The next day's start, not start + 1 day: where a zone skips midnight the day begins
    // later, and the same wall time a day on would overlap the next day.
    const auto day = m_calendar.day(date);
    if (!day) {
        return std::nullopt;
    }
    const auto start = m_calendar.startOfDay(*day);
    const auto end = m_calendar.startOfDay(day->addDays(1));
    if (!start || !end) {
        return std::nullopt;
    }
    return DateInterval{*start, *end};
}

std::optional<QString> HistoryStore::storeFile() const
{
    QString path = m_modelContext->database().filePath();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<PostureSession> HistoryStore::session(const QUuid& id) const
{
    // Several copies of an identifier may be stored, so the reduction decides which one is
    // returned. An unknown identifier and a failed read both give nothing; lastReadFailed tells
    // them apart.
    const auto sessions = uniqueSessions(fetchSessions(SessionFetch::withId(id)));
    if (sessions.isEmpty()) {
        return std::nullopt;
    }
    return sessions.front();
}

QList<PostureSession> HistoryStore::sessionsOnDay(Date date, SessionFetch::Series series) const
{
    const auto day = dayInterval(date);
    // A date without a calendar day gives an empty list without any read, so lastReadFailed keeps
    // its value.
    if (!day) {
        return {};
    }
    auto request = SessionFetch::startingIn(day->start, day->end);
    return uniqueSessions(fetchSessions(series == SessionFetch::Series::omitted ? request.withoutSeries() : request));
}

QList<DailyPostureSummary> HistoryStore::dailySummaries() const
{
    return dailySummaries(allSessions().value_or(QList<PostureSession>{}));
}

QList<DailyPostureSummary> HistoryStore::dailySummaries(const QList<PostureSession>& sessions) const
{
    QList<DailyPostureSummary> summaries;
    // Sessions come newest first, so each day's sessions are adjacent; the calendar is asked
    // once per day, not once per session.
    std::optional<DateInterval> day;
    QList<PostureSession> daySessions;
    const auto finishDay = [&] {
        if (day && !daySessions.isEmpty()) {
            summaries.append(makeDailySummary(day->start, daySessions));
        }
        daySessions.clear();
    };
    for (const PostureSession& session : sessions) {
        // The end is exclusive: a session starting exactly at the next day's first instant closes
        // the current day and opens its own.
        if (!day || session.startDate < day->start || !(session.startDate < day->end)) {
            // Must come before day is replaced, because finishDay labels the collected sessions
            // with the start of the old interval.
            finishDay();
            day = dayInterval(session.startDate);
            if (!day) {
                continue; // no calendar day for this instant
            }
        }
        daySessions.append(session);
    }
    // No later session follows to close the last day, so it is closed here.
    finishDay();
    // Orders the days but does not merge them: a list running Tuesday, Monday, Tuesday would give
    // two summaries for Tuesday, which is why callers must pass sessions in start order.
    std::ranges::stable_sort(summaries, std::ranges::greater{}, &DailyPostureSummary::day);
    return summaries;
}

std::optional<DailyPostureSummary> HistoryStore::todaySummary() const
{
    // Read once, so that the sessions and the summary's day agree even when midnight passes during
    // the call.
    const Date now = m_clock.now();
    const auto sessions = sessionsOnDay(now, SessionFetch::Series::omitted);
    if (sessions.isEmpty()) {
        return std::nullopt;
    }
    return makeDailySummary(m_calendar.startOfDay(now).value_or(now), sessions);
}

WeeklyPostureSummary HistoryStore::weeklySummary(Date date, const Calendar& calendar) const
{
    // Monday comes first whatever the calendar itself says: for a Wednesday the list begins with
    // the Monday two days earlier.
    const Calendar mondayFirst = calendar.withFirstWeekday(Qt::Monday);
    const Date day0 = mondayFirst.startOfDay(date).value_or(date);
    const auto week = mondayFirst.weekInterval(day0);
    const Date weekStart = week ? week->start : day0;
    QList<DailyPostureSummary> perDay;
    perDay.reserve(7);
    // A day without sessions gets a summary made from an empty list, so perDay has seven entries
    // in any case, also when reads fail.
    for (int i = 0; i < 7; ++i) {
        const Date day = mondayFirst.addingDays(weekStart, i).value_or(weekStart);
        perDay.append(makeDailySummary(
            mondayFirst.startOfDay(day).value_or(day), sessionsOnDay(day, SessionFetch::Series::omitted)));
    }
    return WeeklyPostureSummary::make(weekStart, std::move(perDay));
}

// The comparison is strict, so identical copies never replace each other. An end at 10:05 beats
// one at 10:00 whatever the monitored times; at equal ends, 50 monitored minutes beat 40.
bool HistoryStore::outranks(const PostureSession& a, const PostureSession& b)
{
    // Later end first, then more monitored time.
    return std::pair(a.endDate, a.totalDuration()) > std::pair(b.endDate, b.totalDuration());
}

// The input order is kept, and a winner stays at its own position instead of taking that of the
// copy it replaces. For A1, B, A2 with A2 ending later, the flag of A1 is cleared and the result
// is B, A2, so a list sorted by start stays sorted.
QList<PostureSession> HistoryStore::uniqueSessions(const QList<PostureSession>& sessions)
{
    QHash<QUuid, qsizetype> retainedAt;
    retainedAt.reserve(sessions.size());
    std::vector<bool> retained(static_cast<std::size_t>(sessions.size()), false);
    bool repeated = false;
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const auto found = retainedAt.find(sessions[i].id);
        if (found == retainedAt.end()) {
            retainedAt.insert(sessions[i].id, i);
            retained[static_cast<std::size_t>(i)] = true;
            continue;
        }
        repeated = true;
        if (outranks(sessions[i], sessions[*found])) {
            retained[static_cast<std::size_t>(*found)] = false;
            retained[static_cast<std::size_t>(i)] = true;
            *found = i;
        }
    }
    if (!repeated) {
        return sessions;
    }
    QList<PostureSession> unique;
    unique.reserve(retainedAt.size());
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        if (retained[static_cast<std::size_t>(i)]) {
            unique.append(sessions[i]);
        }
    }
    return unique;
}

std::expected<void, StoreError> HistoryStore::beginInsertBatch(
    const std::function<std::expected<ModelContext::BatchRecords, StoreError>()>& sessions)
{
    return m_modelContext->beginBatch(sessions);
}

std::expected<bool, StoreError> HistoryStore::continueInsertBatch(QDeadlineTimer deadline)
{
    // A batch that a change committed meanwhile has moved revision already.
    const bool open = m_modelContext->hasOpenBatch();
    auto written = m_modelContext->continueBatch(deadline);
    if (open && written && *written) {
        setRevision(m_revision + 1);
    }
    return written;
}

void HistoryStore::abandonInsertBatch()
{
    m_modelContext->abandonBatch();
}

void HistoryStore::finishInsertBatch()
{
    // Without an open batch nothing is committed, and revision must not move on its account.
    if (!m_modelContext->hasOpenBatch()) {
        return;
    }
    // Its owner learns how it went from continueInsertBatch; only a commit moves revision.
    if (m_modelContext->finishBatch()) {
        setRevision(m_revision + 1);
    }
}

std::shared_ptr<ExternalWrite> HistoryStore::beginExternalWrite()
{
    if (m_externalWritesCalledOff || m_externalWrite) {
        return nullptr;
    }
    // The number ties an end to its write: a late end numbered 1 leaves write 2 registered.
    const quint64 serial = ++m_externalWriteSerial;
    // The end comes back through the application object, which outlives the store.
    m_externalWrite = std::make_shared<ExternalWrite>([store = QPointer<HistoryStore>(this), serial] {
        // This runs on the worker's thread, so the store is neither tested nor touched here, only
        // in the queued call.
        queueOnApplicationThread([store, serial] {
            if (store) {
                store->endExternalWrite(serial);
            }
        });
    });
    // From here until the pointer is cleared saveContext holds saves, even if the worker has not
    // begun its body yet.
    return m_externalWrite;
}

void HistoryStore::endExternalWrite(quint64 serial)
{
    // A write called off at quitting has had its held saves written already.
    if (!m_externalWrite || serial != m_externalWriteSerial) {
        return;
    }
    // Cleared before the save, since saveContext would otherwise take the write as still running
    // and hold the save again.
    m_externalWrite.reset();
    if (std::exchange(m_saveHeld, false)) {
        save();
    }
}

void HistoryStore::callOffExternalWrites()
{
    m_externalWritesCalledOff = true;
    // Taking the pointer out first lets the save below go through, and makes the worker's queued
    // end do nothing when it arrives.
    if (const auto write = std::exchange(m_externalWrite, nullptr)) {
        write->callOffAndWait();
    }
    if (std::exchange(m_saveHeld, false)) {
        save();
    }
}

std::expected<void, StoreError> HistoryStore::saveContext()
{
    if (m_externalWrite) {
        // Waiting for the outside write's lock would freeze this thread and then fail; the
        // changes stay pending meanwhile, and reads see them.
        m_saveHeld = true;
        // Success here means only that nothing has failed yet: recordSessions passes it on to its
        // caller, and lastSaveFailed keeps its earlier value.
        return {};
    }
    finishInsertBatch();
    auto saved = m_modelContext->save();
    if (!saved) {
        qCCritical(lcHistory).noquote() << QStringLiteral("Saving history failed: %1").arg(saved.error().message);
    }
    setLastSaveFailed(!saved);
    return saved;
}

void HistoryStore::save()
{
    // A failure is logged and shows through lastSaveFailed.
    static_cast<void>(saveContext());
}

std::expected<void, StoreError> HistoryStore::recordSession(const PostureSession& session)
{
    return recordSessions({session});
}

std::expected<void, StoreError> HistoryStore::recordSessions(const QList<PostureSession>& sessions)
{
    if (sessions.isEmpty()) {
        return {};
    }
    for (const PostureSession& session : sessions) {
        m_modelContext->insert(session);
    }
    auto saved = saveContext();
    // Moves after a failed or held save as well, because the records are pending in the context,
    // where reads already find them.
    setRevision(m_revision + 1);
    return saved;
}

std::expected<QList<PostureSession>, StoreError> HistoryStore::unstoredSessions(
    const QList<PostureSession>& sessions) const
{
    QList<PostureSession> unstored;
    QSet<QUuid> seen;
    for (const PostureSession& session : sessions) {
        if (seen.contains(session.id)) {
            continue;
        }
        // Noted before the lookup, so a repeated identifier costs no second query whether it is
        // stored or not.
        seen.insert(session.id);
        auto stored = m_modelContext->fetchSessions(SessionFetch::withId(session.id).withoutSeries());
        if (!stored) {
            // One failed lookup discards the partial list, as a caller could otherwise take the
            // sessions missing from it for stored ones.
            return std::unexpected(stored.error());
        }
        if (stored->isEmpty()) {
            unstored.append(session);
        }
    }
    return unstored;
}

std::expected<void, StoreError> HistoryStore::insertSessions(const QList<PostureSession>& sessions)
{
    return insertSessions(static_cast<std::size_t>(sessions.size()),
        [&sessions](std::size_t index) { return sessions[static_cast<qsizetype>(index)]; });
}

std::expected<void, StoreError> HistoryStore::insertSessions(
    std::size_t count, const std::function<PostureSession(std::size_t)>& sessionAt)
{
    if (count == 0) {
        return {};
    }
    finishInsertBatch();
    // Only this batch goes on failure: a session whose own save failed earlier stays pending.
    if (auto saved = m_modelContext->save(count, sessionAt); !saved) {
        // The caller alone learns of this failure: it is not logged here, and lastSaveFailed and
        // revision stay as they were.
        return saved;
    }
    setRevision(m_revision + 1);
    return {};
}

void HistoryStore::deleteAll()
{
    if (auto deleted = deleteAllSessions(); !deleted) {
        qCCritical(lcHistory).noquote() << QStringLiteral("Deleting history failed: %1").arg(deleted.error().message);
        setLastSaveFailed(true);
        // The deleting step fails only at its fetch, before any row is removed, so there is no
        // half-done deletion to save.
        return;
    }
    save();
    setRevision(m_revision + 1);
}

std::expected<void, StoreError> HistoryStore::deleteAllSessions()
{
    finishInsertBatch();
    auto stored = m_modelContext->fetch(SessionFetch::all().withoutSeries());
    noteRead(stored ? nullptr : &stored.error());
    if (!stored) {
        return std::unexpected(stored.error());
    }
    for (const StoredSession& row : *stored) {
        m_modelContext->remove(row.key);
    }
    return {};
}

void HistoryStore::pruneDuplicates()
{
    // Comes before the fetch, so that copies inside an open batch are compared too.
    finishInsertBatch();
    auto stored = m_modelContext->fetch(SessionFetch::all().withoutSeries());
    noteRead(stored ? nullptr : &stored.error());
    if (!stored || stored->empty()) {
        return;
    }
    // The keeper of each identifier: the highest rank, the first in fetch order among equals.
    QHash<QUuid, const StoredSession*> keepers;
    // The map points into the fetched rows, so these must stay in place until the second loop is
    // done.
    keepers.reserve(static_cast<qsizetype>(stored->size()));
    for (const StoredSession& row : *stored) {
        // A new identifier starts with a null pointer, which its first row fills.
        const StoredSession*& keeper = keepers[row.session.id];
        if (!keeper || outranks(row.session, keeper->session)) {
            keeper = &row;
        }
    }
    bool marked = false;
    for (const StoredSession& row : *stored) {
        // Only strictly lower copies go, and a keeper never outranks itself. With equal monitored
        // times and ends at 10:00, 10:05 and 10:05, the first is removed and the other two stay.
        if (outranks(keepers.value(row.session.id)->session, row.session)) {
            // Removal goes by the row's key, because the identifier is shared with the keeper.
            m_modelContext->remove(row.key);
            marked = true;
        }
    }
    // With nothing removed there is no save, so a pass over a history without lower copies does
    // not trigger one for other pending changes.
    if (marked) {
        save();
    }
}

} // namespace stelvane

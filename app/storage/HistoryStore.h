#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/DailyPostureSummary.h"
#include "app/model/PostureSession.h"
#include "app/model/WeeklyPostureSummary.h"
#include "app/storage/ModelContext.h"
#include "app/storage/PrunableHistory.h"
#include "app/storage/SessionFetch.h"
#include "app/storage/StoreError.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace stelvane {

class Clock;
class ExternalWrite;

// The one gateway to the session history: queries by identity and by day, the few mutations
// that are not plain inserts, and the change counter `revision` that screens and the widget
// snapshot refresh on. Nothing is cached here; every query reads the store (whose context
// answers a repeated read of the whole history from its last one while nothing changed). A
// failed fetch reads as an empty result and sets `lastReadFailed`, so a screen can tell a
// broken store from an empty history. Days follow the given calendar (the user's), so a day with a daylight-saving
// change is 23 or 25 hours long. Main thread only.
class HistoryStore : public QObject, public PrunableHistory {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision WRITE setRevision NOTIFY revisionChanged)
    Q_PROPERTY(bool lastSaveFailed READ lastSaveFailed NOTIFY lastSaveFailedChanged)
    Q_PROPERTY(bool lastReadFailed READ lastReadFailed NOTIFY lastReadFailedChanged)

public:
    HistoryStore(ModelContext& modelContext, const Clock& clock, Calendar calendar, QObject* parent = nullptr);

    const Calendar& calendar() const { return m_calendar; }
    // The user's calendar changed (time zone, first weekday).
    void setCalendar(const Calendar& calendar) { m_calendar = calendar; }

    // Moves by one after every change of the history; callers that change it without the
    // calls below move it themselves.
    qint64 revision() const override { return m_revision; }
    void setRevision(qint64 revision) override;
    // The latest save or delete-all failed; stays set until a save succeeds.
    bool lastSaveFailed() const { return m_lastSaveFailed; }
    // The latest read of the history failed (its answer was empty for that reason, not
    // because there is nothing); stays set until a read succeeds. The first failure of a run
    // of them is logged with the store's error.
    bool lastReadFailed() const { return m_lastReadFailed; }

    // The store's file, for readers on other threads with connections of their own; none for
    // an in-memory store.
    std::optional<QString> storeFile() const;

    std::optional<PostureSession> session(const QUuid& id) const;
    // The sessions that started on the calendar day of `date`, one per identifier, newest
    // start first. Summaries leave the series out.
    QList<PostureSession> sessionsOnDay(Date date, SessionFetch::Series series = SessionFetch::Series::included) const;

    // Every session, one per identifier, newest start first, by default without the series; the
    // store's error when it cannot be read, for callers that must not mistake a broken store
    // for an empty history (lastReadFailed is set as well). Without the series, the last
    // answer is given again while the store has not changed since: a launch asks for it on
    // behalf of several screens, and the list is shared, not copied.
    std::expected<QList<PostureSession>, StoreError> allSessions(
        SessionFetch::Series series = SessionFetch::Series::omitted) const;

    // Reads for comparing a session with the ones before it. They are quiet: a failure is
    // returned but neither logged nor flagged in lastReadFailed, since the comparison treats it
    // as no data. Each copy of an identifier counts, and none of them reads the series.
    // Every session that started in [start, end), newest start first.
    std::expected<QList<PostureSession>, StoreError> sessionsStartingIn(Date start, Date end) const;
    // How many sessions other than those with identifier `excluded` started before `date`,
    // and the longest good streak among them (0 when there are none).
    std::expected<qint64, StoreError> countOfSessionsBefore(Date date, const QUuid& excluded) const;
    std::expected<double, StoreError> longestGoodStreakBefore(Date date, const QUuid& excluded) const;

    // One summary per calendar day that has sessions, newest day first.
    QList<DailyPostureSummary> dailySummaries() const;
    // The same over sessions already read, as allSessions gives them (one per identifier,
    // newest start first), for a caller that needs the list as well.
    QList<DailyPostureSummary> dailySummaries(const QList<PostureSession>& sessions) const;
    // Today's summary, or nothing when no session started today.
    std::optional<DailyPostureSummary> todaySummary() const;
    // The Monday-first week holding `date` under `calendar`, with all seven days.
    WeeklyPostureSummary weeklySummary(Date date, const Calendar& calendar) const;
    static DailyPostureSummary makeDailySummary(Date day, const QList<PostureSession>& sessions)
    {
        return DailyPostureSummary::make(day, sessions);
    }

    // One record per identifier: a later copy replaces the kept one only when it ends later,
    // or ends at the same time with more monitored time. The list itself when nothing repeats.
    static QList<PostureSession> uniqueSessions(const QList<PostureSession>& sessions);
    // That rule for two copies of one identifier: whether the later copy `a` replaces `b`.
    static bool outranks(const PostureSession& a, const PostureSession& b);

    // Saves the context; on failure logs, sets lastSaveFailed and keeps the changes pending.
    // While an outside write runs, the save is held until its end (see beginExternalWrite).
    void save();
    // A finished session: inserts it, saves and moves revision whatever the save did. A failed
    // save keeps the record pending for the next save, as save() does, and returns the error.
    std::expected<void, StoreError> recordSession(const PostureSession& session);
    // The same for several finished sessions in one save; nothing happens for none.
    std::expected<void, StoreError> recordSessions(const QList<PostureSession>& sessions);
    // Finished sessions whose save has not reached the store yet (it failed, or waits for an
    // outside write), oldest first; they are written with the next save that works.
    QList<PostureSession> unsavedSessions() const { return m_modelContext->pendingInserts(); }
    // Some change waits for a save: a failed one is worth trying again.
    bool hasUnsavedChanges() const { return m_modelContext->hasChanges(); }
    // The sessions of the list whose identifier the store does not hold, the first of each
    // identifier; the store's error when it cannot tell.
    std::expected<QList<PostureSession>, StoreError> unstoredSessions(const QList<PostureSession>& sessions) const;
    // Inserts and saves as one batch and moves revision. On failure none of these records
    // stays, other pending changes do, and the error is returned.
    std::expected<void, StoreError> insertSessions(const QList<PostureSession>& sessions);
    // The same for `count` sessions made one at a time by `sessionAt` as they are written, so
    // that a large batch is never held whole.
    std::expected<void, StoreError> insertSessions(
        std::size_t count, const std::function<PostureSession(std::size_t)>& sessionAt);
    // A large insert written a slice at a time (ModelContext's batch), so that the main thread
    // keeps turning its event loop: every session of it is stored, or none. `sessions` runs
    // with the store's write lock held and answers what to write; it may read the history.
    // Revision moves once the batch is committed. Any change of the history made while the
    // batch is open (the calls below) first writes the rest of the batch and commits it, so
    // that, for one, a deletion of everything takes the batch's sessions too.
    std::expected<void, StoreError> beginInsertBatch(
        const std::function<std::expected<ModelContext::BatchRecords, StoreError>()>& sessions);
    // Writes until `deadline` expires; true once the batch is committed (by this call or by a
    // change meanwhile). On failure nothing of the batch is stored.
    std::expected<bool, StoreError> continueInsertBatch(QDeadlineTimer deadline);
    // Rolls an open batch back.
    void abandonInsertBatch();

    // A write through a connection of its own on a worker (an import's insert) that holds the
    // store's write lock for a long transaction. Until it ends, saves leave their changes
    // pending, where reads see them, instead of waiting for the lock, and report no failure;
    // the first turn after its end writes them. Nothing while another one runs, or once they
    // have been called off for good.
    std::shared_ptr<ExternalWrite> beginExternalWrite();
    // For quitting: calls the running outside write off and waits until its worker holds
    // nothing (an import then stores none of its sessions, or all when it had committed),
    // writes the saves held meanwhile, and refuses any later outside write.
    void callOffExternalWrites();

    // Deletes every session and saves; revision moves when the deleting step worked.
    void deleteAll();
    // The deleting step of deleteAll alone; does not save.
    std::expected<void, StoreError> deleteAllSessions();
    // Deletes every copy that ranks below the best one of its identifier, then saves; exact
    // copies of the best one all stay. Does not move revision.
    void pruneDuplicates() override;

Q_SIGNALS:
    void revisionChanged();
    void lastSaveFailedChanged();
    void lastReadFailedChanged();

private:
    void setLastSaveFailed(bool failed);
    // Commits an open insert batch before another change of the history.
    void finishInsertBatch();
    // The outside write numbered `serial` has ended: the saves held meanwhile are written.
    void endExternalWrite(quint64 serial);
    // Records the outcome of a read: the flag, and the store's message when a run of
    // failures starts.
    void noteRead(const StoreError* failure) const;
    std::expected<void, StoreError> saveContext();
    std::expected<QList<PostureSession>, StoreError> fetchList(const SessionFetch& request) const;
    // A failed fetch reads as empty (and sets lastReadFailed).
    QList<PostureSession> fetchSessions(const SessionFetch& request) const;
    // [start, end) of the calendar day holding `date`.
    std::optional<DateInterval> dayInterval(Date date) const;

    ModelContext* m_modelContext = nullptr;
    const Clock& m_clock;
    Calendar m_calendar;
    qint64 m_revision = 0;
    bool m_lastSaveFailed = false;
    // Reads are const queries; their outcome is still observable.
    mutable bool m_lastReadFailed = false;
    struct SummaryRead {
        SqlDatabase::ChangeStamp stamp;
        QList<PostureSession> sessions;
    };
    mutable std::optional<SummaryRead> m_lastSummaryRead;
    std::shared_ptr<ExternalWrite> m_externalWrite;
    quint64 m_externalWriteSerial = 0;
    bool m_externalWritesCalledOff = false;
    // A save was asked for while an outside write held the lock.
    bool m_saveHeld = false;
};

} // namespace stelvane

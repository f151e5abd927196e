#pragma once

#include "app/foundation/Date.h"
#include "app/foundation/FileCalls.h"
#include "app/model/PostureSession.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace stelvane {

class HistoryStore;

// The sessions the store does not hold yet, in a small owner-only file beside it
// ("Stelvane.store.session"): the running session as its stop would save it at the moment of
// keeping, and the finished sessions whose save has not reached the store. A crash, a power
// cut or a save that failed up to quitting then loses nothing: the next start stores what the
// file kept (moveIntoStore) before anything reads the history.
//
// The file is one compact JSON object, written whole through PrivateFile (flushed and put in
// place in one step), and read back strictly, since it is a file on disk that may be damaged:
// a record that breaks any rule is set aside, never half used. Dates are seconds since the
// reference date with their full fraction, so a kept session is stored with exactly the values
// its stop would have saved, identifier included.
class RunningSessionRecord {
public:
    static constexpr QLatin1String formatIdentifier{"global.orrowin.stelvane.running-session"};
    static constexpr qint64 currentVersion = 1;
    // A running session's series is thinned to 600 points (about 50 kB); this leaves room for
    // many unsaved sessions while refusing a file that cannot be ours.
    static constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

    struct Kept {
        // When the record was written (the scheduler's wall clock).
        Date keptAt;
        // The session that was running, as its stop would have saved it then.
        std::optional<PostureSession> running;
        // Sessions that had ended but whose save had not reached the store, oldest first.
        QList<PostureSession> unsaved;

        bool isEmpty() const { return !running && unsaved.isEmpty(); }
    };

    // Why a record cannot be used.
    struct Unusable {
        enum class Reason {
            // Damaged, cut short, not a file, too large or not a record at all.
            damaged,
            // Written by a later version, which can still use it.
            laterVersion,
        };
        Reason reason = Reason::damaged;
        QString description;
    };

    // What moveIntoStore did with the record.
    struct Recovery {
        // The session that was running when the program ended unexpectedly, now stored.
        std::optional<PostureSession> running{};
        // How many sessions whose save had failed were stored now.
        qsizetype unsavedCount = 0;
        // A record nothing was taken from: a damaged one went aside to `keptAsidePath` (empty
        // when it could not be moved), a later version's stays where it is.
        std::optional<Unusable::Reason> unusable{};
        QString keptAsidePath{};

        bool isEmpty() const { return !running && unsavedCount == 0 && !unusable; }
    };

    // The record beside the store file `storeFile`.
    static QString pathBeside(const QString& storeFile);

    // `calls` are the system calls the record is written with (tests make them fail).
    explicit RunningSessionRecord(QString path, FileCalls calls = {});

    const QString& path() const { return m_path; }

    // Puts `kept` in place of the record; the description of the failure otherwise, with the
    // record as it was.
    std::expected<void, QString> write(const Kept& kept) const;
    // Removes the record; a record that is not there is no failure.
    std::expected<void, QString> remove() const;
    // The record, none when there is none, or why it cannot be used.
    std::expected<std::optional<Kept>, Unusable> read() const;
    // Moves a record that cannot be used to "<path>.damaged-YYYYMMDD-HHMMSS" (asidePath), a
    // name of its own, so that it can still be looked at by hand and no later one replaces it.
    // Where it went, or the description of the failure.
    std::expected<QString, QString> setAside() const;

    // At start: records every kept session whose identifier the store does not hold, in one
    // save, and removes the record once that worked, so a session is never stored twice, also
    // when the program ended between its save and the removal. A failed save leaves them
    // pending in the history (which tries again) and the record as it is. A damaged record is
    // set aside; a later version's is left untouched for it, and must not be written over in
    // this run. Logs under the persistence category.
    Recovery moveIntoStore(HistoryStore& history) const;

    // The record's text; fails for a number that JSON cannot carry.
    static std::expected<QByteArray, QString> encode(const Kept& kept);
    // Accepts only the whole of a record in the form encode writes: every key present with a
    // value of its type, finite numbers, counts and durations not negative, an end not before
    // its start, a known sensitivity and a series of finite points. Unknown keys are ignored.
    // A record of a version above currentVersion is a later version's, not damaged.
    static std::expected<Kept, Unusable> decode(const QByteArray& data);

private:
    QString m_path;
    FileCalls m_calls;
};

} // namespace stelvane

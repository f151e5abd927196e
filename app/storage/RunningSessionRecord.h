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
//
// An object remembers what it wrote last, so an unchanged record is not written again; main
// thread only.
class RunningSessionRecord {
public:
    static constexpr QLatin1String formatIdentifier{"global.orrowin.stelvane.running-session"};
    static constexpr qint64 currentVersion = 1;
    // A running session's series is thinned to 600 points (about 50 kB); this leaves room for
    // many unsaved sessions while refusing a file that cannot be ours. A start reads at most
    // this much and a write never goes past it.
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

    // What a write did.
    struct Written {
        // The record in place holds these very sessions already (written by this object), so
        // nothing was written and its keptAt stays that of the write that did.
        bool unchanged = false;
        // Sessions that did not fit in maximumFileSize and are not in the record, the oldest
        // unsaved ones first.
        qsizetype leftOut = 0;
    };
    struct WriteFailure {
        QString description;
        // The disk or the user's quota is full.
        bool diskFull = false;

        friend bool operator==(const WriteFailure&, const WriteFailure&) = default;
    };

    // Puts `kept` in place of the record, as much of it as fits in maximumFileSize (the running
    // session, then the newest unsaved ones), so a start never refuses what was written. A
    // session is encoded once for as long as it stays unsaved, so keeping many costs the
    // minute a copy rather than their encoding. On failure the record stays as it was.
    std::expected<Written, WriteFailure> write(const Kept& kept) const;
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
    // The record's text in at most `limit` bytes, as write makes it with maximumFileSize: the
    // running session goes in first, then the unsaved ones from the newest back, each that
    // still fits; how many were left out.
    struct Fitted {
        QByteArray text;
        qsizetype leftOut = 0;
    };
    static std::expected<Fitted, QString> encode(const Kept& kept, qint64 limit);
    // Accepts only the whole of a record in the form encode writes: every key present with a
    // value of its type, finite numbers, counts and durations not negative, an end not before
    // its start, a known sensitivity and a series of finite points. Unknown keys are ignored.
    // A record of a version above currentVersion is a later version's, not damaged.
    static std::expected<Kept, Unusable> decode(const QByteArray& data);

private:
    // An unsaved session as the latest write encoded it.
    struct EncodedSession {
        PostureSession session;
        QByteArray text;
    };

    QString m_path;
    FileCalls m_calls;
    // What the latest write was given, and how much of it did not fit; none after a failed
    // write or a removal.
    mutable std::optional<Kept> m_written;
    mutable qsizetype m_leftOut = 0;
    mutable QList<EncodedSession> m_encoded;
};

} // namespace stelvane

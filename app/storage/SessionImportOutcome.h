#pragma once

#include "app/storage/SessionBackupIssue.h"
#include "app/storage/SessionBackupRecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace stelvane {

// The result of a backup import: how many sessions were added, how many records were already
// in the history (or earlier in the same file), how many of those disagreed with the stored
// copy, and the records that validation turned away.
struct SessionImportOutcome {
    qint64 imported = 0;
    qint64 duplicates = 0;
    qint64 conflicts = 0; // a subset of duplicates
    QList<SessionBackupIssue> issues;
    // The duplicates that repeat a session earlier in the same file rather than one in the
    // history; never conflicts.
    qint64 repeatedInFile = 0;

    struct Plan {
        QList<SessionBackupRecord> toInsert; // file order, each identifier once
        qint64 duplicates = 0;
        qint64 conflicts = 0;
        QList<SessionBackupIssue> issues;
        qint64 repeatedInFile = 0;
    };

    // Decides which records of a file go into the history. `existing` maps every identifier in
    // the history to its record. A record whose identifier is already there, or came earlier
    // in the file, is a duplicate and is never inserted; against the history's copy it is a
    // conflict when any field differs, dates within 0.002 s counting as equal.
    static Plan plan(const QList<SessionBackupRecord>& records, const QHash<QUuid, SessionBackupRecord>& existing);

    // The same plan built one record at a time, in file order, so a reader can plan while it
    // reads and keep only the records to insert. `existing` must outlive the planner.
    class Planner {
    public:
        explicit Planner(const QHash<QUuid, SessionBackupRecord>& existing);
        void add(SessionBackupRecord record);
        Plan finish() && { return std::move(m_plan); }

    private:
        const QHash<QUuid, SessionBackupRecord>* m_existing;
        QSet<QUuid> m_seen;
        Plan m_plan;
        qsizetype m_nextIndex = 0;
    };

    // The text shown after an import; paragraphs separated by a blank line.
    static QString message(const SessionImportOutcome& outcome);
    // The first three rejected records with their reasons, and how many more there were.
    static QString issueList(const QList<SessionBackupIssue>& issues);

    friend bool operator==(const SessionImportOutcome&, const SessionImportOutcome&) = default;
};

} // namespace stelvane

/*
 * Sorts the records of a backup into sessions to insert, duplicates and rejected records, and
 * words the result for the user. The planner takes records in file order and keeps one set of
 * identifiers, filled first from the history and then from the file, so the first valid record of
 * each new identifier wins. The counts it gathers reach message through the outcome, and the
 * wording relies on conflicts and repeats being separate parts of the duplicates.
 */
#include "app/storage/SessionImportOutcome.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

// Written dates keep milliseconds, so a record read back from a backup differs from the
// stored session by up to half a millisecond.
constexpr double dateTolerance = 0.002; // seconds

// Makes two nearly equal dates identical, so the exact comparison of whole records can follow. A
// stored 100.0004 against a written 100.000 differs by 0.0004 s and is replaced; a difference of
// 0.5 s is left and shows up as a conflict.
void alignDate(Date& existing, Date incoming)
{
    if (std::fabs(incoming.secondsSince(existing)) < dateTolerance) {
        existing = incoming;
    }
}

} // namespace

SessionImportOutcome::Planner::Planner(const QHash<QUuid, SessionBackupRecord>& existing)
    : m_existing(&existing)
{
    m_seen.reserve(existing.size());
    for (auto it = existing.keyBegin(); it != existing.keyEnd(); ++it) {
        m_seen.insert(*it);
    }
}

void SessionImportOutcome::Planner::add(SessionBackupRecord record)
{
    // Counts rejected records too, so an issue's index is the record's place in the file.
    const qsizetype index = m_nextIndex++;
    // A rejected record leaves before its identifier is noted, so a later valid record with the
    // same identifier can still be inserted.
    if (auto problem = record.problem()) {
        m_plan.issues.append(SessionBackupIssue{index, std::move(*problem)});
        return;
    }
    if (!m_seen.contains(record.id)) {
        // Noted before the record is moved away on the next line.
        m_seen.insert(record.id);
        m_plan.toInsert.append(std::move(record));
        return;
    }
    ++m_plan.duplicates;
    const auto stored = m_existing->constFind(record.id);
    // Seen but absent from the history means the identifier came from an earlier record of this
    // file.
    if (stored == m_existing->constEnd()) {
        ++m_plan.repeatedInFile; // never a conflict
        return;
    }
    // Aligned on a copy, since the history's records are only borrowed. Fields other than the two
    // dates must match exactly.
    SessionBackupRecord copy = *stored;
    alignDate(copy.startDate, record.startDate);
    alignDate(copy.endDate, record.endDate);
    if (copy != record) {
        ++m_plan.conflicts;
    }
}

SessionImportOutcome::Plan SessionImportOutcome::plan(
    const QList<SessionBackupRecord>& records, const QHash<QUuid, SessionBackupRecord>& existing)
{
    Planner planner(existing);
    for (const SessionBackupRecord& record : records) {
        planner.add(record);
    }
    return std::move(planner).finish();
}

QString SessionImportOutcome::issueList(const QList<SessionBackupIssue>& issues)
{
    constexpr qsizetype listed = 3;
    QStringList parts;
    // Indexes count from 0 and the text from 1, so index 1 reads as "Session 2". Five issues give
    // three entries and "; and 2 more".
    for (qsizetype i = 0; i < std::min(listed, issues.size()); ++i) {
        parts.append(QStringLiteral("Session %1: %2").arg(QString::number(issues[i].index + 1), issues[i].reason));
    }
    QString text = parts.join(QStringLiteral("; "));
    if (issues.size() > listed) {
        text += QStringLiteral("; and %1 more").arg(issues.size() - listed);
    }
    return text;
}

QString SessionImportOutcome::message(const SessionImportOutcome& outcome)
{
    QStringList paragraphs;
    // A session the file repeats was not in the history; it is named for what it is.
    const qint64 inHistory = outcome.duplicates - outcome.repeatedInFile;
    // Claims that nothing changed only if no record was inserted or rejected. With 3 duplicates, 1
    // of them a repeat in the file, `inHistory` is 2 and this sentence is used, with the repeat
    // told further down.
    if (outcome.imported == 0 && inHistory > 0 && outcome.issues.isEmpty()) {
        paragraphs.append(
            QStringLiteral("Every session in that backup was already in your history, so nothing changed."));
    } else if (inHistory == 1) {
        paragraphs.append(QStringLiteral("1 session was already in your history and was left as recorded."));
    } else if (inHistory > 1) {
        paragraphs.append(
            QStringLiteral("%1 sessions were already in your history and were left as recorded.").arg(inHistory));
    }
    // "Those" points back to the paragraph above, which is there whenever a planned outcome has
    // conflicts, as each conflict is also a duplicate of a stored session.
    if (outcome.conflicts > 0) {
        const QString count = outcome.conflicts == 1
            ? QStringLiteral("1 of those recorded different details")
            : QStringLiteral("%1 of those recorded different details").arg(outcome.conflicts);
        paragraphs.append(
            count + QStringLiteral(" from the copy on this computer. The copy on this computer was kept."));
    }
    if (outcome.repeatedInFile == 1) {
        paragraphs.append(QStringLiteral("1 session appears twice in the file; its second copy was skipped."));
    } else if (outcome.repeatedInFile > 1) {
        paragraphs.append(QStringLiteral("The file lists some sessions more than once; %1 later copies were skipped.")
                .arg(outcome.repeatedInFile));
    }
    if (!outcome.issues.isEmpty()) {
        const QString lead = outcome.issues.size() == 1
            ? QStringLiteral("1 session in the file couldn't be read and was skipped: ")
            : QStringLiteral("%1 sessions in the file couldn't be read and were skipped: ").arg(outcome.issues.size());
        paragraphs.append(lead + issueList(outcome.issues) + QLatin1Char('.'));
    }
    paragraphs.append(QStringLiteral("Nothing already in your history was changed or removed."));
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace stelvane

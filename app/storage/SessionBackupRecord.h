#pragma once

#include "app/foundation/Date.h"
#include "app/model/PostureSession.h"
#include "app/model/SessionSample.h"
#include "app/storage/SessionBackupIssue.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace stelvane {

// One session as a backup carries it: every stored field of the session, with the recorded
// series decoded into points. Records compare field by field, numbers exactly, so a NaN equals
// nothing.
struct SessionBackupRecord {
    QUuid id;
    Date startDate;
    Date endDate;
    double goodPostureDuration = 0.0; // seconds
    double poorPostureDuration = 0.0; // seconds
    qint64 warningCount = 0;
    double longestGoodStreak = 0.0; // seconds
    double longestPoorStreak = 0.0; // seconds
    double averagePitchDelta = 0.0; // radians
    QString sensitivityRaw;
    double averageNeckLoadKg = 0.0;
    QList<SessionSample> samples;
    qint64 breaksTaken = 0;

    // The stored fields as they are; a series that does not decode gives no samples.
    static SessionBackupRecord fromSession(const PostureSession& session);
    // A new session with this record's identity and fields; an unknown sensitivity becomes
    // balanced and a series that cannot be encoded is stored empty.
    PostureSession makeSession() const;
    // makeSession for a record on its way into the store: its points go once the session
    // holds them encoded, so a large batch never sits in memory twice.
    PostureSession takeSession();

    struct Validation {
        QList<SessionBackupRecord> valid; // in file order
        QList<SessionBackupIssue> issues; // in file order
    };
    // Checks every record; the first rule a record breaks is its issue, and it is left out.
    static Validation validate(const QList<SessionBackupRecord>& records);
    // The reason of the first rule this record breaks, if any.
    std::optional<QString> problem() const;
    // What is wrong with the dates, durations and streaks, if anything.
    std::optional<QString> timingProblem() const;
    // What is wrong with the recorded points, if anything.
    std::optional<QString> timelineProblem() const;

    friend bool operator==(const SessionBackupRecord&, const SessionBackupRecord&) = default;
};

} // namespace stelvane

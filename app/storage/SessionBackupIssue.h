#pragma once

#include <QString>

namespace stelvane {

// A record of a backup that validation turned away: its position in the file's session list,
// counting from 0, and why.
struct SessionBackupIssue {
    qsizetype index = 0;
    QString reason;

    friend bool operator==(const SessionBackupIssue&, const SessionBackupIssue&) = default;
};

} // namespace stelvane

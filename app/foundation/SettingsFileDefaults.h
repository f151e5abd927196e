#pragma once

#include "app/foundation/Defaults.h"
#include "app/foundation/FileCalls.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <ctime>
#include <expected>
#include <optional>

namespace stelvane {

// Defaults kept in an INI file (IniDocument) that only its owner may read, since it holds
// account state and settings. Every write replaces the whole file in one step with a new
// owner-only one (PrivateFile); missing folders on the way are made owner-only (0700), and an
// existing folder is left as it is. A change goes out at the event loop's next turn, or at once
// through sync(). A write that fails keeps every change in memory, readable as before, sets
// writeFailure, and is tried again with the next change or sync(). One process writes a suite;
// others may read it. Main thread only.
//
// The file is read without waiting and only when it is a regular file of at most maxFileSize
// bytes (RegularFile). For the writer, a file that cannot be read whole is never written over:
// one that cannot be read at all (not a regular file, unopenable, too large) is moved, when the
// writer opens it, and one with lines IniDocument cannot read is copied, before the first write,
// to "<file>.unreadable-YYYYMMDD-HHMMSS" (its own change time, UTC) beside it, owner-only; the
// writes then go ahead. A folder in the file's place is left alone, and writes fail.
class SettingsFileDefaults final : public Defaults {
    Q_OBJECT

public:
    // A reader creates no folder or file, changes no permission and ignores writes.
    enum class Access { readWrite, readOnly };

    // The largest file read; the app writes a few kilobytes.
    static constexpr qint64 maxFileSize = qint64{1024} * 1024;

    explicit SettingsFileDefaults(QString filePath, Access access = Access::readWrite, FileCalls calls = {});
    // Writes what is still pending.
    ~SettingsFileDefaults() override;

    // $XDG_CONFIG_HOME/<suiteName>.conf, given the configuration directory.
    static QString pathForSuite(const QString& configDirectory, const QString& suiteName);

    bool contains(const QString& key) const override;
    void remove(const QString& key) override;
    // Re-reads a file that another process replaced, keeping this one's pending changes over
    // it, and writes those out; false when they could not be written (for a reader: when the
    // file could not be read).
    bool sync() override;
    void keepAsideBeforeNextWrite() override;
    QString filePath() const { return m_path; }

protected:
    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;

private:
    // Which file is at the path: one with another stamp was put there by someone else.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};

        bool operator==(const Stamp& other) const;
    };
    static std::optional<Stamp> stampAt(const QString& path);
    static Stamp stampOf(const struct stat& status);

    void change(const QString& key, std::optional<QVariant> value);
    // The file's values with the pending changes over them; false when it exists but cannot be
    // read. The writer then keeps what it holds, and the file is kept aside at the next write.
    bool read();
    // Reads the file again when it is not the one last read or written.
    bool refresh();
    std::optional<WriteFailure> write();
    // keepAside() when it is due; the errno when it failed.
    std::optional<int> keepAsideIfAsked();
    // Copies or moves what is at the path aside; the path it went to (empty when nothing was
    // there), or the errno of the failure.
    std::expected<QString, int> keepAside();
    WriteFailure failureOf(int error) const;

    QString m_path;
    Access m_access = Access::readWrite;
    FileCalls m_calls;
    // The suite as this process sees it: the file as last read, with the pending changes.
    QMap<QString, QVariant> m_values;
    // Changes not yet in the file; none stands for a removal.
    QMap<QString, std::optional<QVariant>> m_pending;
    // The file last read or written; none when there was none.
    std::optional<Stamp> m_stamp;
    bool m_readable = false;
    bool m_writeQueued = false;
    // What is at the path goes aside before the next write.
    bool m_keepAside = false;
    // What is at the path could not be read at all, not merely some of its lines.
    bool m_unreadableEntry = false;
    // The latest failure logged, so a failing disk logs each new reason once.
    std::optional<WriteFailure> m_loggedFailure;
};

} // namespace stelvane

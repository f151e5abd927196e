#pragma once

#include "app/foundation/Date.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace stelvane {

// A key-value suite of small persistent facts (the counterpart of a defaults domain).
// Typed reads are strict: a value of another type reads as absent.
class Defaults : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool writeFailed READ writeFailed NOTIFY writeFailedChanged)
    Q_PROPERTY(QString keptAsidePath READ keptAsidePath NOTIFY unreadableFileChanged)

public:
    // Why the latest write of the suite failed.
    struct WriteFailure {
        enum class Cause {
            noSpace, // the disk or the user's quota is full
            notWritable, // `path`, the suite's folder, is read-only or not the user's
            folderInTheWay, // a folder stands at `path`, where the suite's file belongs
            other, // `description` says what
        };

        Cause cause = Cause::other;
        QString path{};
        QString description{};

        friend bool operator==(const WriteFailure&, const WriteFailure&) = default;
    };

    virtual bool contains(const QString& key) const = 0;
    virtual void remove(const QString& key) = 0;
    // Writes pending changes out and picks up what other processes wrote; false when the
    // suite could not be written. A suite in memory has nothing to do.
    virtual bool sync() { return true; }
    // Whether the latest attempt to write the suite failed. Its changes are kept meanwhile,
    // readable as ever, and go out with the next write. False until a write fails.
    bool writeFailed() const { return m_writeFailure.has_value(); }
    // Why; nothing while writes succeed. writeFailedChanged also tells of a new cause.
    const std::optional<WriteFailure>& writeFailure() const { return m_writeFailure; }

    // Whether the suite, as this process found it, could not be read whole (a file that is not
    // a regular file, cannot be opened or read, is too large, or holds lines that cannot be
    // read). What was there is kept aside before the first write replaces it. False for a
    // suite in memory.
    bool foundUnreadable() const { return m_foundUnreadable; }
    // Asks that the suite as it is now be kept aside before the next write replaces it: a value
    // in it that its reader cannot use, say. A suite in memory has nothing to keep.
    virtual void keepAsideBeforeNextWrite() { }
    // Where the suite was last kept aside; empty until it was.
    QString keptAsidePath() const { return m_keptAsidePath; }

    std::optional<QByteArray> data(const QString& key) const;
    void setData(const QString& key, const QByteArray& value);
    std::optional<bool> boolValue(const QString& key) const;
    void setBool(const QString& key, bool value);
    std::optional<double> doubleValue(const QString& key) const;
    void setDouble(const QString& key, double value);
    std::optional<Date> date(const QString& key) const;
    void setDate(const QString& key, Date value);
    std::optional<QString> string(const QString& key) const;
    void setString(const QString& key, const QString& value);

Q_SIGNALS:
    void writeFailedChanged();
    // foundUnreadable or keptAsidePath changed.
    void unreadableFileChanged();

protected:
    // Storage primitives: values are stored as QByteArray, bool, double or QString.
    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    void setWriteFailure(std::optional<WriteFailure> failure);
    void setFoundUnreadable(bool found);
    void setKeptAsidePath(const QString& path);

private:
    std::optional<WriteFailure> m_writeFailure;
    bool m_foundUnreadable = false;
    QString m_keptAsidePath;
};

} // namespace stelvane

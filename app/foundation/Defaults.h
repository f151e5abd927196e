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

public:
    virtual bool contains(const QString& key) const = 0;
    virtual void remove(const QString& key) = 0;
    // Writes pending changes out and picks up what other processes wrote; false when the
    // suite could not be written. A suite in memory has nothing to do.
    virtual bool sync() { return true; }
    // Whether the latest attempt to write the suite failed. Its changes are kept meanwhile,
    // readable as ever, and go out with the next write. False until a write fails.
    bool writeFailed() const { return m_writeFailed; }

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

protected:
    // Storage primitives: values are stored as QByteArray, bool, double or QString.
    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    void setWriteFailed(bool failed);

private:
    bool m_writeFailed = false;
};

} // namespace stelvane

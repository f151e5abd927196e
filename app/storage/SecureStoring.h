#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace stelvane {

// Small secrets addressed by a text key. Calls are synchronous.
class SecureStoring {
public:
    virtual ~SecureStoring() = default;

    // The bytes under the key; nothing when missing or unreadable.
    virtual std::optional<QByteArray> read(const QString& key) = 0;
    // Replaces any previous value; false when the store refused (callers may ignore it).
    virtual bool write(const QByteArray& data, const QString& key) = 0;
    // Removing a missing value is not an error.
    virtual void remove(const QString& key) = 0;
};

} // namespace stelvane

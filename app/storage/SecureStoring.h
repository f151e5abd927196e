#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace stelvane {

// Small secrets addressed by a text key. Used on the main thread only. Every call answers
// later, on the main thread: never inside the call itself, not at all once `context` is gone
// (a null context means no guard), and in call order, since the store runs one call at a time.
// A null reply is allowed where the answer does not matter.
class SecureStoring {
public:
    // The bytes under the key; nothing when missing or unreadable.
    using ReadReply = std::function<void(std::optional<QByteArray>)>;
    // False when the store refused; any previous value is then still in place.
    using WriteReply = std::function<void(bool)>;
    // False when the store failed; removing a missing value is not a failure.
    using RemoveReply = std::function<void(bool)>;

    virtual ~SecureStoring() = default;

    virtual void read(const QString& key, QObject* context, ReadReply reply) = 0;
    // Replaces any previous value.
    virtual void write(const QByteArray& data, const QString& key, QObject* context, WriteReply reply) = 0;
    virtual void remove(const QString& key, QObject* context, RemoveReply reply) = 0;
};

} // namespace stelvane

#pragma once

#include "app/storage/SecureStoring.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QPointer>

namespace stelvane::test {

// Answers on a later turn of the event loop, in call order, the way the keychain does; a
// failed write leaves the previous item in place.
class FakeSecureStore final : public SecureStoring {
public:
    FakeSecureStore() = default;
    // Holding `profileItem` under the profile key, when given.
    explicit FakeSecureStore(const std::optional<QByteArray>& profileItem)
    {
        if (profileItem) {
            items.insert(QStringLiteral("account.profile"), *profileItem);
        }
    }

    void read(const QString& key, QObject* context, ReadReply reply) override
    {
        ++reads;
        answerLater(context, std::move(reply), items.contains(key) ? std::optional(items.value(key)) : std::nullopt);
    }
    void write(const QByteArray& data, const QString& key, QObject* context, WriteReply reply) override
    {
        ++writes;
        if (!failWrites) {
            items.insert(key, data);
        }
        answerLater(context, std::move(reply), !failWrites);
    }
    void remove(const QString& key, QObject* context, RemoveReply reply) override
    {
        ++removals;
        items.remove(key);
        answerLater(context, std::move(reply), true);
    }

    // Runs the queued answers, also those that answering queues.
    void settle()
    {
        while (m_pending > 0) {
            QCoreApplication::sendPostedEvents();
        }
    }

    QHash<QString, QByteArray> items;
    bool failWrites = false;
    int reads = 0;
    int writes = 0;
    int removals = 0;

private:
    template <class Reply, class T>
    void answerLater(QObject* context, Reply reply, T value)
    {
        ++m_pending;
        QMetaObject::invokeMethod(
            &m_receiver,
            [this, guard = QPointer(context), reply = std::move(reply), value = std::move(value)] {
                --m_pending;
                if (guard && reply) {
                    reply(value);
                }
            },
            Qt::QueuedConnection);
    }

    int m_pending = 0;
    // Answers still queued when the store goes away go with it.
    QObject m_receiver;
};

} // namespace stelvane::test

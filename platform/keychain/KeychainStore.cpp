#include "platform/keychain/KeychainStore.h"

#include "app/foundation/Logging.h"

#include <QCoreApplication>

#include <qt6keychain/keychain.h>

#include <functional>
#include <utility>

namespace stelvane {

namespace {

// Starts a job that deletes itself once finished. Its outcome reaches `reply` on a later turn
// of the event loop, never inside this call, and only while `context` exists (a null context
// means no guard). QtKeychain runs its jobs one at a time, in the order they were started.
template <class Result>
void run(QKeychain::Job* job, QObject* context, std::function<Result(const QKeychain::Job&)> outcome,
    std::function<void(Result)> reply)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject* receiver = context ? context : QCoreApplication::instance();
    QObject::connect(job, &QKeychain::Job::finished, receiver,
        [receiver, outcome = std::move(outcome), reply = std::move(reply)](QKeychain::Job* done) {
            QMetaObject::invokeMethod(
                receiver,
                [reply, result = outcome(*done)]() mutable {
                    if (reply) {
                        reply(std::move(result));
                    }
                },
                Qt::QueuedConnection);
        });
    job->start();
}

} // namespace

KeychainStore::KeychainStore(QString service)
    : m_service(std::move(service))
{
}

void KeychainStore::read(const QString& key, QObject* context, ReadReply reply)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    run<std::optional<QByteArray>>(
        job, context,
        [](const QKeychain::Job& done) -> std::optional<QByteArray> {
            if (done.error() != QKeychain::NoError) {
                return std::nullopt;
            }
            return static_cast<const QKeychain::ReadPasswordJob&>(done).binaryData();
        },
        std::move(reply));
}

void KeychainStore::write(const QByteArray& data, const QString& key, QObject* context, WriteReply reply)
{
    // The Secret Service replaces an item with the same attributes, so the old value stays
    // until the new one is stored.
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setBinaryData(data);
    run<bool>(
        job, context,
        [](const QKeychain::Job& done) {
            if (done.error() == QKeychain::NoError) {
                return true;
            }
            qCCritical(lcAccount).nospace() << "Saving the account profile failed: " << static_cast<int>(done.error())
                                            << " (" << done.errorString() << ")";
            return false;
        },
        std::move(reply));
}

void KeychainStore::remove(const QString& key, QObject* context, RemoveReply reply)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    run<bool>(
        job, context,
        [](const QKeychain::Job& done) {
            return done.error() == QKeychain::NoError || done.error() == QKeychain::EntryNotFound;
        },
        std::move(reply));
}

} // namespace stelvane

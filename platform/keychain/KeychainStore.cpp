#include "platform/keychain/KeychainStore.h"

#include "app/foundation/Logging.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace stelvane {

namespace {

struct Outcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QByteArray data;
};

// Runs a job to its end. A job that outlives the timeout is left to delete itself when it
// finishes, so it never calls back into a destroyed object.
Outcome run(std::unique_ptr<QKeychain::Job> job, std::chrono::milliseconds timeout)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    Outcome outcome;
    QEventLoop loop;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job* done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.errorString = done->errorString();
        if (const auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done)) {
            outcome.data = reader->binaryData();
        }
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome.finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!outcome.finished) {
        outcome.errorString = QStringLiteral("the keyring did not answer in time");
        job.release()->setAutoDelete(true);
    }
    return outcome;
}

} // namespace

KeychainStore::KeychainStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service))
    , m_timeout(timeout)
{
}

std::optional<QByteArray> KeychainStore::read(const QString& key)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    Outcome outcome = run(std::move(job), m_timeout);
    if (!outcome.finished || outcome.error != QKeychain::NoError) {
        return std::nullopt;
    }
    return std::move(outcome.data);
}

bool KeychainStore::write(const QByteArray& data, const QString& key)
{
    // The Secret Service replaces an item with the same attributes, so the old value stays
    // until the new one is stored.
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    job->setBinaryData(data);
    const Outcome outcome = run(std::move(job), m_timeout);
    if (outcome.finished && outcome.error == QKeychain::NoError) {
        return true;
    }
    qCCritical(lcAccount).nospace() << "Saving the account profile failed: " << static_cast<int>(outcome.error) << " ("
                                    << outcome.errorString << ")";
    return false;
}

void KeychainStore::remove(const QString& key)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    run(std::move(job), m_timeout);
}

} // namespace stelvane

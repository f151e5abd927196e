/*
 * Decides at launch whether this copy may run, using a bus name first and a lock file second.
 * claim() exports the object, asks for the name, and stops there if another copy owns it;
 * otherwise the lock has the next say. An activation from a later copy arrives at the adaptor and
 * goes through activate() to the stored handler.
 */
#include "app/shell/SingleInstance.h"

#include "app/foundation/Logging.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <utility>

namespace stelvane {

namespace {

// Long enough for a first copy that is busy starting on a loaded machine.
constexpr int activateTimeoutMs = 20'000;

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QString name, QString lockFilePath, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_busName(std::move(name))
    , m_lock(std::move(lockFilePath))
{
}

SingleInstance::Claim SingleInstance::claim(bool bringOtherForward)
{
    bool ownsName = false;
    // Without a bus the whole block is skipped and the lock alone decides.
    if (m_bus.isConnected()) {
        // The object goes first, so a copy that sees the name can always reach it.
        new ApplicationAdaptor(*this);
        // Exports the adaptors that are children of this object, so the adaptor has to exist by
        // now. A failure is only logged, and the claim goes on.
        if (!m_bus.registerObject(objectPath, this)) {
            qCWarning(lcApp).noquote()
                << QStringLiteral("Could not export %1: %2").arg(objectPath, m_bus.lastError().message());
        }
        // Not queueing makes a taken name come back at once as not registered, instead of leaving
        // this copy waiting to inherit it. Refusing replacement keeps a later copy from taking the
        // name over.
        const auto reply = m_bus.interface()->registerService(
            m_busName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
            // The other copy owns the name, so this one withdraws the object it exported a moment
            // ago.
            m_bus.unregisterObject(objectPath);
            if (!bringOtherForward) {
                return Claim::otherRunning;
            }
            auto call = QDBusMessage::createMethodCall(
                m_busName, objectPath, applicationInterface, QStringLiteral("Activate"));
            // Activate takes a map of platform data, so an empty one is sent to match its
            // signature.
            call << QVariantMap();
            // Blocks this thread until the other copy replies or 20 seconds have passed.
            const QDBusMessage answer = m_bus.call(call, QDBus::Block, activateTimeoutMs);
            if (answer.type() == QDBusMessage::ReplyMessage) {
                return Claim::activatedOther;
            }
            qCWarning(lcApp).noquote()
                << QStringLiteral("The running copy did not answer: %1").arg(answer.errorMessage());
            return Claim::otherDidNotAnswer;
        }
        ownsName = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
        if (!reply.isValid()) {
            qCWarning(lcApp).noquote()
                << QStringLiteral("Could not take the name %1: %2").arg(m_busName, reply.error().message());
        }
    }
    // The lock is tried even when the name is owned, so a copy that got the name is still locked
    // out if another holds the file.
    switch (takeLock()) {
    case LockFile::Outcome::held:
        return Claim::first;
    case LockFile::Outcome::heldByAnother:
        return Claim::lockedOut;
    case LockFile::Outcome::failed:
        break;
    }
    // The lock could not be tried or taken for a system reason. With the name owned the result is
    // still first; without it the claim ends as unguarded.
    if (ownsName) {
        qCWarning(lcApp).noquote() << QStringLiteral("Only the bus name keeps another copy out: %1").arg(m_lockError);
        return Claim::first;
    }
    // Running anyway could put a second copy on the same store and settings.
    m_refusal = QStringLiteral("Stelvane will not start: %1, and %2, so nothing would keep a second copy from running.")
                    .arg(m_lockError,
                        m_bus.isConnected() ? QStringLiteral("the session bus refused its name %1").arg(m_busName)
                                            : QStringLiteral("there is no session bus"));
    return Claim::unguarded;
}

LockFile::Outcome SingleInstance::takeLock()
{
    // An empty path counts as a failure, not as a free lock, so claim() falls back on the bus
    // name.
    if (m_lock.path().isEmpty()) {
        m_lockError = QStringLiteral("there is no runtime folder for the instance lock");
        return LockFile::Outcome::failed;
    }
    const auto outcome = m_lock.take();
    if (outcome == LockFile::Outcome::failed) {
        m_lockError = QStringLiteral("the instance lock %1 %2").arg(m_lock.path(), m_lock.failure());
    }
    return outcome;
}

void SingleInstance::activate()
{
    qCInfo(lcApp) << "Activated by another copy";
    if (m_onActivate) {
        m_onActivate();
    }
}

ApplicationAdaptor::ApplicationAdaptor(SingleInstance& owner)
    : QDBusAbstractAdaptor(&owner)
    , m_owner(owner)
{
}

void ApplicationAdaptor::Activate(const QVariantMap&)
{
    m_owner.activate();
}

} // namespace stelvane

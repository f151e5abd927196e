#include "app/shell/SingleInstance.h"

#include "app/foundation/Logging.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace stelvane {

namespace {

// Long enough for a first copy that is busy starting on a loaded machine.
constexpr int activateTimeoutMs = 20'000;

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QString name, QString lockFilePath, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_busName(std::move(name))
    , m_lockFilePath(std::move(lockFilePath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
    }
}

SingleInstance::Claim SingleInstance::claim(bool bringOtherForward)
{
    bool ownsName = false;
    if (m_bus.isConnected()) {
        // The object goes first, so a copy that sees the name can always reach it.
        new ApplicationAdaptor(*this);
        if (!m_bus.registerObject(objectPath, this)) {
            qCWarning(lcApp).noquote()
                << QStringLiteral("Could not export %1: %2").arg(objectPath, m_bus.lastError().message());
        }
        const auto reply = m_bus.interface()->registerService(
            m_busName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
            m_bus.unregisterObject(objectPath);
            if (!bringOtherForward) {
                return Claim::otherRunning;
            }
            auto call = QDBusMessage::createMethodCall(
                m_busName, objectPath, applicationInterface, QStringLiteral("Activate"));
            call << QVariantMap();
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
    switch (takeLock()) {
    case Lock::held:
        return Claim::first;
    case Lock::heldByAnother:
        return Claim::lockedOut;
    case Lock::failed:
        break;
    }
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

SingleInstance::Lock SingleInstance::takeLock()
{
    if (m_lockFilePath.isEmpty()) {
        m_lockError = QStringLiteral("there is no runtime folder for the instance lock");
        return Lock::failed;
    }
    const auto failed = [this](const QString& what, int error) {
        m_lockError = QStringLiteral("the instance lock %1 cannot be %2 (%3)")
                          .arg(m_lockFilePath, what, QString::fromLocal8Bit(std::strerror(error)));
        return Lock::failed;
    };
    const QByteArray path = QFile::encodeName(m_lockFilePath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return failed(QStringLiteral("opened"), errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Lock::heldByAnother;
        }
        return failed(QStringLiteral("locked"), error);
    }
    m_lockFd = fd;
    return Lock::held;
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

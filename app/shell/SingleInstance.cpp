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

SingleInstance::SingleInstance(QDBusConnection bus, QString lockFilePath, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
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
    if (m_bus.isConnected()) {
        // The object goes first, so a copy that sees the name can always reach it.
        new ApplicationAdaptor(*this);
        if (!m_bus.registerObject(objectPath, this)) {
            qCWarning(lcApp).noquote()
                << QStringLiteral("Could not export %1: %2").arg(objectPath, m_bus.lastError().message());
        }
        const auto reply = m_bus.interface()->registerService(
            busName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
            m_bus.unregisterObject(objectPath);
            if (!bringOtherForward) {
                return Claim::otherRunning;
            }
            auto call
                = QDBusMessage::createMethodCall(busName, objectPath, applicationInterface, QStringLiteral("Activate"));
            call << QVariantMap();
            const QDBusMessage answer = m_bus.call(call, QDBus::Block, activateTimeoutMs);
            if (answer.type() == QDBusMessage::ReplyMessage) {
                return Claim::activatedOther;
            }
            qCWarning(lcApp).noquote()
                << QStringLiteral("The running copy did not answer: %1").arg(answer.errorMessage());
            return Claim::otherDidNotAnswer;
        }
        if (!reply.isValid()) {
            qCWarning(lcApp).noquote()
                << QStringLiteral("Could not take the name %1: %2").arg(busName, reply.error().message());
        }
    }
    return takeLock() ? Claim::first : Claim::lockedOut;
}

bool SingleInstance::takeLock()
{
    if (m_lockFilePath.isEmpty()) {
        qCWarning(lcApp) << "No runtime folder for the instance lock; another copy cannot be kept out";
        return true;
    }
    const QByteArray path = QFile::encodeName(m_lockFilePath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcApp).noquote() << QStringLiteral("Could not open the instance lock %1: %2")
                                          .arg(m_lockFilePath, QString::fromLocal8Bit(std::strerror(errno)));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return false;
        }
        qCWarning(lcApp).noquote() << QStringLiteral("Could not lock %1: %2")
                                          .arg(m_lockFilePath, QString::fromLocal8Bit(std::strerror(error)));
        return true;
    }
    m_lockFd = fd;
    return true;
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

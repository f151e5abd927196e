/*
 * Carries a Unix signal out of its handler, where very few calls are allowed, into the Qt event
 * loop. The handler writes the signal's number as one byte into a socket pair; the notifier on the
 * other end wakes the loop, and readSignal emits the number as terminationRequested. The handler
 * gets no object to work on, so the sockets are shared by the whole process and at most one
 * TerminationSignals may exist at a time.
 */
#include "app/shell/TerminationSignals.h"

#include "app/foundation/Logging.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace stelvane {
namespace {
// The handler writes to the first and the notifier watches the second; -1 means not open.
int signalSockets[2] = {-1, -1};

void handleSignal(int number)
{
    // The handler can interrupt code that is about to look at errno, and write may change it, so
    // the old value is put back before returning.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // The socket never blocks: when a storm of signals has filled it, the bytes already
    // waiting wake the main thread just the same, and this one is dropped.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = saved;
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // Without the sockets no handler is installed, so the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        qCWarning(lcApp) << "Signal socket failed:" << std::strerror(errno);
        return;
    }
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action{};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(number, &action, nullptr) != 0) {
            qCWarning(lcApp) << "Installing signal handler failed:" << std::strerror(errno);
        }
    }
}

TerminationSignals::~TerminationSignals()
{
    // The default actions come back before the sockets close; otherwise a late signal could write
    // to a closed descriptor, or to one reused for something else.
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(number, &action, nullptr);
    }
    for (int& fd : signalSockets) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

void TerminationSignals::quitApplicationOnRequest()
{
    connect(this, &TerminationSignals::terminationRequested, this, [this](int number) {
        // exchange returns the previous value: false for the first request, which goes on to quit,
        // and true for later ones.
        if (std::exchange(m_quitting, true)) {
            qCInfo(lcApp) << "Signal" << number << "while quitting; already on the way";
            return;
        }
        qCInfo(lcApp) << "Quitting on signal" << number;
        QCoreApplication::quit();
    });
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    const ssize_t count = ::read(signalSockets[1], &byte, 1);
    // Takes one byte for each activation; the notifier fires again while more are waiting. Finding
    // nothing to read is normal for a non-blocking socket and isn't logged.
    if (count != 1) {
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            qCWarning(lcApp) << "Reading signal socket failed:" << std::strerror(errno);
        }
        return;
    }
    Q_EMIT terminationRequested(byte);
}

} // namespace stelvane

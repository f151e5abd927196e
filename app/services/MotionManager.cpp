#include "app/services/MotionManager.h"

#include "app/foundation/ApplicationThread.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"
#include "app/foundation/ThreadHandoff.h"
#include "app/services/SampleFanout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace stelvane {

MotionManager::MotionManager(std::unique_ptr<HeadphoneMotionService> service, QObject* parent)
    : MotionProviding(parent)
    , m_service(std::move(service))
    , m_origin(m_service->origin())
    , m_fanout(std::make_shared<SampleFanout>())
{
    m_availability
        = m_service->isDeviceMotionAvailable() ? MotionAvailability::noDevice : MotionAvailability::unsupported;
    m_service->setDelegate(this);
    m_availability = derivedAvailability();
}

MotionManager::~MotionManager()
{
    // Detach first, so no connect or disconnect call and no latest-sample wake can reach a
    // manager on its way out.
    m_service->setDelegate(nullptr);
    m_fanout->setLatestWake(nullptr);
    if (m_isRunning) {
        m_service->stopDeviceMotionUpdates();
    }
    m_service.reset();
}

bool MotionManager::start()
{
    const MotionAuthorization authorization = m_service->authorizationStatus();
    if (authorization == MotionAuthorization::restricted || authorization == MotionAuthorization::denied) {
        qCInfo(lcMotion) << "Motion access is refused";
        setAvailability(MotionAvailability::permissionDenied);
        return false;
    }
    if (!m_service->isDeviceMotionAvailable()) {
        qCInfo(lcMotion).noquote() << "Motion can't start:" << m_origin.unavailableCause();
        setAvailability(MotionAvailability::unsupported);
        return false;
    }
    ++m_startCount;
    if (!m_isRunning) {
        // Runs on the worker thread: one plain event (a single allocation), as a stream's
        // wake-up is. One still queued when the manager goes is dropped with it.
        m_fanout->setLatestWake([this] {
            auto* wake = new QEvent(static_cast<QEvent::Type>(latestSampleEventType()));
            handingOver(wake);
            QCoreApplication::postEvent(this, wake);
        });
        // The handler keeps the fan-out alive and never touches the manager.
        m_service->startDeviceMotionUpdates([fanout = m_fanout](const std::optional<DeviceMotion>& motion) {
            if (motion) {
                fanout->yield(sampleFromReading(*motion));
            }
        });
        setRunning(true);
    }
    return true;
}

void MotionManager::stop()
{
    if (m_startCount <= 0) {
        return;
    }
    if (--m_startCount > 0) {
        return;
    }
    m_service->stopDeviceMotionUpdates();
    m_fanout->setLatestWake(nullptr);
    setRunning(false);
    setLatestSample(std::nullopt);
    setAvailability(derivedAvailability());
}

std::unique_ptr<SampleStream> MotionManager::samples()
{
    auto stream = std::make_unique<SampleStream>();
    m_fanout->add(stream->continuation());
    return stream;
}

void MotionManager::refreshAvailability()
{
    if (!m_isRunning) {
        m_service->retryUnavailable();
        setAvailability(derivedAvailability());
    }
}

PitchSample MotionManager::sampleFromReading(const DeviceMotion& motion)
{
    return PitchSample{
        .pitch = -motion.attitude.pitch,
        .yaw = motion.attitude.yaw,
        .roll = motion.attitude.roll,
        .gravityX = motion.gravity.x,
        .gravityY = motion.gravity.y,
        .gravityZ = motion.gravity.z,
        .timestamp = motion.timestamp,
    };
}

void MotionManager::headphoneDidConnect()
{
    // May run on any thread: hop to ours. The source calls while it still has us as delegate,
    // so the manager lives while the guard is made; the call does nothing once it is gone.
    queueOnApplicationThread([self = QPointer(this)] {
        if (self) {
            self->setAvailability(MotionAvailability::available);
            self->setDeviceConnected(true);
        }
    });
}

void MotionManager::headphoneDidDisconnect()
{
    // Updates stay on: when the headset returns, samples flow to the same streams again.
    queueOnApplicationThread([self = QPointer(this)] {
        if (self) {
            self->setAvailability(MotionAvailability::noDevice);
            self->setLatestSample(std::nullopt);
            self->setDeviceConnected(false);
        }
    });
}

void MotionManager::headphoneAvailabilityDidChange()
{
    queueOnApplicationThread([self = QPointer(this)] {
        // A headset that announced itself, or running motion, says more than the source's state.
        if (self && !self->m_isRunning && !self->m_isDeviceConnected) {
            self->setAvailability(self->derivedAvailability());
        }
    });
}

MotionAvailability MotionManager::derivedAvailability() const
{
    const MotionAuthorization authorization = m_service->authorizationStatus();
    if (authorization == MotionAuthorization::restricted || authorization == MotionAuthorization::denied) {
        return MotionAvailability::permissionDenied;
    }
    return m_service->isDeviceMotionAvailable() ? MotionAvailability::noDevice : MotionAvailability::unsupported;
}

void MotionManager::setAvailability(MotionAvailability availability)
{
    if (assignIfChanged(m_availability, availability)) {
        qCInfo(lcMotion) << "Motion availability:" << toRaw(availability);
        Q_EMIT availabilityChanged();
    }
}

void MotionManager::setLatestSample(const std::optional<PitchSample>& sample)
{
    if (assignIfChanged(m_latestSample, sample)) {
        Q_EMIT latestSampleChanged();
    }
}

void MotionManager::setRunning(bool running)
{
    if (assignIfChanged(m_isRunning, running)) {
        Q_EMIT isRunningChanged();
    }
}

void MotionManager::setDeviceConnected(bool connected)
{
    if (assignIfChanged(m_isDeviceConnected, connected)) {
        Q_EMIT isDeviceConnectedChanged();
    }
}

int MotionManager::latestSampleEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

bool MotionManager::event(QEvent* event)
{
    // A latest-sample wake comes from the worker through Qt's event queue.
    receivedFrom(event);
    if (event->type() == latestSampleEventType()) {
        takeLatestSample();
        return true;
    }
    return MotionProviding::event(event);
}

void MotionManager::takeLatestSample()
{
    // A wake from before the last stop finds nothing kept.
    const std::optional<PitchSample> sample = m_fanout->takeLatest();
    if (!sample || !m_isRunning) {
        return;
    }
    setLatestSample(sample);
    setAvailability(MotionAvailability::available);
}

} // namespace stelvane

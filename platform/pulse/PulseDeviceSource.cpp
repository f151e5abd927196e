/*
 * Answers what the default sink is by turning a sink read into output device facts, and relays the
 * connection's changed() as the cue to ask again. Nothing is cached here, so each question starts
 * a new read.
 */
#include "platform/pulse/PulseDeviceSource.h"

#include "app/services/QueuedReply.h"
#include "platform/pulse/PulseConnectionPrivate.h"

namespace stelvane {

PulseDeviceSource::PulseDeviceSource(PulseConnection& connection, QObject* parent)
    : OutputDeviceSource(parent)
    , m_connection(connection)
{
    connect(&m_connection, &PulseConnection::changed, this, &OutputDeviceSource::outputDevicesChanged);
}

void PulseDeviceSource::readDefaultOutput(QObject* context, Answer answer)
{
    // Answers go through the connection, which outlives libpulse's thread.
    auto reply = queuedReply<std::optional<OutputDeviceFacts>>(&m_connection, context, std::move(answer));
    // This may run on libpulse's thread, so it touches nothing but the reply and its own copy of
    // the sink.
    m_connection.d().readSink(pulse::defaultSinkName, [reply = std::move(reply)](std::optional<pulse::Sink> sink) {
        if (!sink) {
            reply(std::nullopt);
            return;
        }
        reply(OutputDeviceFacts{
            .name = sink->description,
            .bus = sink->bus,
            .formFactor = sink->formFactor,
            .activePort = sink->activePort,
        });
    });
}

} // namespace stelvane

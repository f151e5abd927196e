/*
 * Builds the audio services on one PulseConnection: the volume backend uses the connection, the
 * HAL client uses the backend, and each dimmer uses the client. Wait for the connection before
 * relying on sound.
 */
#pragma once

#include "app/foundation/Defaults.h"
#include "app/foundation/QtScheduler.h"
#include "app/services/AudioFeedback.h"
#include "app/services/HALVolumeClient.h"
#include "app/services/SystemVolumeDimmer.h"
#include "platform/pulse/PulseConnection.h"
#include "platform/pulse/PulseConnectionPrivate.h"
#include "platform/pulse/PulseToneOutput.h"
#include "platform/pulse/PulseVolumeBackend.h"

#include <QTest>

#include <memory>

namespace stelvane::test {

// The cue and volume services over the real sound server, wired as the application wires
// them, with the pending restores kept in `defaults`.
struct AudioStack {
    explicit AudioStack(Defaults& pendingRestores, const QString& server = {})
        : connection(server)
        , defaults(pendingRestores)
    {
    }

    bool waitUntilConnected(int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [this] {
                // Taken anew for each poll and released between polls, so the connection's own
                // work can go on.
                PulseConnection::Private::Lock lock(connection.d());
                return connection.d().readyContext() != nullptr;
            },
            timeoutMs);
    }

    std::unique_ptr<SystemVolumeDimmer> makeDimmer()
    {
        return std::make_unique<SystemVolumeDimmer>(hal, defaults, scheduler);
    }

    std::unique_ptr<AudioFeedback> makeFeedback()
    {
        // The tone factory captures `this`, so the stack must outlive the feedback.
        return std::make_unique<AudioFeedback>(
            scheduler, makeDimmer(), [this] { return std::make_unique<PulseToneOutput>(connection); });
    }

    // Members are built in this order and destroyed in reverse, so the connection outlasts the
    // backend and client.
    PulseConnection connection;
    PulseVolumeBackend backend{connection};
    HALVolumeClient hal{backend};
    QtScheduler scheduler;
    Defaults& defaults;
};

} // namespace stelvane::test

#pragma once

#include "app/services/HeadphoneMotionService.h"

#include <stop_token>

namespace stelvane {

// Where a source's worker hands its readings and its headset state.
class MotionFeedSink {
public:
    virtual ~MotionFeedSink() = default;
    virtual void deliver(const DeviceMotion& motion) = 0;
    // Only changes are passed on.
    virtual void setConnected(bool connected) = 0;
    // The source became usable, or stopped being so: see MotionFeedSource::isAvailable.
    virtual void availabilityChanged() = 0;
};

// The outside end of a head-motion feed: a file, a socket. It runs for as long as the feed
// lives, so the headset's comings and goings are known before anybody wants motion; readings
// are handed on only while somebody listens. Not listening, a source follows only whether the
// headset is there, and wakes seldom for it.
class MotionFeedSource {
public:
    virtual ~MotionFeedSource() = default;
    // May change while the source runs (a port taken once another program lets go of it); the
    // worker then tells the sink. Safe from any thread.
    virtual bool isAvailable() const = 0;
    virtual HeadMotionOrigin origin() const = 0;
    // Runs on the feed's worker thread until `stop` is requested or the source has no more,
    // also when the source cannot be used yet: it may become usable, or say why it is not.
    virtual void run(std::stop_token stop, MotionFeedSink& sink) = 0;
    // Called on the feed's owning thread. Readings that arrived before listening began are old
    // news and are never delivered.
    virtual void setListening(bool listening) = 0;
    // Called on the feed's owning thread: a source that cannot be used now tries again at once
    // instead of at its next turn. What it finds comes through the sink.
    virtual void retry() { }
};

} // namespace stelvane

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
};

// The outside end of a head-motion feed: a file, a socket.
class MotionFeedSource {
public:
    virtual ~MotionFeedSource() = default;
    virtual bool isAvailable() const = 0;
    // Called on the starting thread just before the worker starts.
    virtual void willStart() { }
    // Runs on the feed's worker thread until `stop` is requested or the source has no more.
    virtual void run(std::stop_token stop, MotionFeedSink& sink) = 0;
};

} // namespace stelvane

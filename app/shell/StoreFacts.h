#pragma once

namespace stelvane {

// How the session store opened, as the composition root is told.
struct StoreFacts {
    // Nothing will survive the process.
    bool isTemporary = false;
    bool isCloudOpen = false;
    // The cloud was wanted and allowed, but the store opened as the local file.
    bool cloudFellBack = false;
    // The process may use the cloud at all.
    bool isCloudEntitled = false;

    friend bool operator==(const StoreFacts&, const StoreFacts&) = default;
};

} // namespace stelvane

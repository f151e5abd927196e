#pragma once

namespace stelvane {

// What the settings need of the running session: ending it unsaved (the resets) and rebuilding
// its detector after the detection settings changed. Both do nothing while no session runs. The
// session manager implements it; tests use a fake. Main thread only.
class SessionAdjusting {
public:
    virtual ~SessionAdjusting() = default;

    virtual void discardSession() = 0;
    virtual void reloadDetector() = 0;
};

} // namespace stelvane

#pragma once

namespace stelvane {

// Lowers the system output volume around a cue and always puts it back. Main thread only.
class VolumeDimming {
public:
    virtual ~VolumeDimming() = default;

    // Dips the volume for `seconds` (the length of the cue), in the background; returns at once.
    virtual void dip(double seconds) = 0;
    // Ends a running dip and puts every level this object left lowered back now, blocking.
    virtual void restoreNow() = 0;
    // Puts back, in the background, levels left lowered by an earlier run of the program.
    virtual void recoverPendingRestores() = 0;
};

} // namespace stelvane

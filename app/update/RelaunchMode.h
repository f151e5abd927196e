#pragma once

namespace stelvane {

// How the new copy comes up after a relaunch. In front: it opens its windows, as a launch by
// the user does. In the background: no window opens, so none takes the focus; an update that
// installed by itself relaunches so while the user works elsewhere.
enum class RelaunchMode { inFront, inBackground };

} // namespace stelvane

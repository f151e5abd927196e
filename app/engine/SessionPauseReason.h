#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// Why a session is paused. A system pause never replaces a user pause; a user pause replaces
// a system one (the session manager enforces this).
enum class SessionPauseReason {
    user, // asked for by the user, including a movement break and a snooze
    system, // screen locked, displays or machine asleep
};

template <>
struct EnumCases<SessionPauseReason> {
    static constexpr std::array values{
        std::pair{SessionPauseReason::user, u"user"},
        std::pair{SessionPauseReason::system, u"system"},
    };
};

} // namespace stelvane

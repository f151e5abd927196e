#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// Whether notifications can reach the user. On the desktop there is no permission prompt:
// notifications are authorized while a notification server runs, and unavailable without a
// session bus or a server.
enum class NotificationAuthorization { notDetermined, authorized, denied, unavailable };

template <>
struct EnumCases<NotificationAuthorization> {
    static constexpr std::array values{
        std::pair{NotificationAuthorization::notDetermined, u"notDetermined"},
        std::pair{NotificationAuthorization::authorized, u"authorized"},
        std::pair{NotificationAuthorization::denied, u"denied"},
        std::pair{NotificationAuthorization::unavailable, u"unavailable"},
    };
};

} // namespace stelvane

#pragma once

#include "app/model/AppSettings.h"

namespace stelvane::test {

// Settings calibrated for a level head in gravity mode (baseline pitch 0, upright gravity
// straight down), with the notification request already made, so a session starts at once and
// asks nothing.
inline AppSettings calibratedSettings()
{
    AppSettings settings;
    settings.baselinePitch = 0.0;
    settings.uprightGravity = QList<double>{0.0, 0.0, -1.0};
    settings.hasRequestedNotificationAuthorization = true;
    return settings;
}

} // namespace stelvane::test

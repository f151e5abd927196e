#include "app/foundation/Logging.h"

namespace stelvane {
// Debug messages are off unless QT_LOGGING_RULES turns them on: a flood of outside input must
// not become a flood of log lines.
Q_LOGGING_CATEGORY(lcApp, "global.orrowin.stelvane.mac.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHistory, "global.orrowin.stelvane.mac.history", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPersistence, "global.orrowin.stelvane.mac.persistence", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccount, "global.orrowin.stelvane.mac.account", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "global.orrowin.stelvane.mac.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotifications, "global.orrowin.stelvane.mac.notifications", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdates, "global.orrowin.stelvane.mac.updates", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMotion, "global.orrowin.stelvane.mac.motion", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAudio, "global.orrowin.stelvane.mac.audio", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSession, "global.orrowin.stelvane.mac.session", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLifecycle, "global.orrowin.stelvane.mac.lifecycle", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWidget, "global.orrowin.stelvane.mac.widget", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLoginItem, "global.orrowin.stelvane.mac.loginitem", QtInfoMsg)
} // namespace stelvane

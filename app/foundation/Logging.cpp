#include "app/foundation/Logging.h"

namespace stelvane {
Q_LOGGING_CATEGORY(lcApp, "global.orrowin.stelvane.mac.app")
Q_LOGGING_CATEGORY(lcHistory, "global.orrowin.stelvane.mac.history")
Q_LOGGING_CATEGORY(lcPersistence, "global.orrowin.stelvane.mac.persistence")
Q_LOGGING_CATEGORY(lcAccount, "global.orrowin.stelvane.mac.account")
Q_LOGGING_CATEGORY(lcSync, "global.orrowin.stelvane.mac.sync")
Q_LOGGING_CATEGORY(lcNotifications, "global.orrowin.stelvane.mac.notifications")
Q_LOGGING_CATEGORY(lcUpdates, "global.orrowin.stelvane.mac.updates")
Q_LOGGING_CATEGORY(lcMotion, "global.orrowin.stelvane.mac.motion")
Q_LOGGING_CATEGORY(lcAudio, "global.orrowin.stelvane.mac.audio")
Q_LOGGING_CATEGORY(lcSession, "global.orrowin.stelvane.mac.session")
Q_LOGGING_CATEGORY(lcLifecycle, "global.orrowin.stelvane.mac.lifecycle")
Q_LOGGING_CATEGORY(lcWidget, "global.orrowin.stelvane.mac.widget")
Q_LOGGING_CATEGORY(lcLoginItem, "global.orrowin.stelvane.mac.loginitem")
} // namespace stelvane

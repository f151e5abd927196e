#pragma once

#include "app/services/NotificationProviding.h"

#include <cstdint>

namespace stelvane::bench {

// Notifications that are always allowed and only count the nudges they are asked to post, so
// they never allocate per call.
class CountingNotifications final : public NotificationProviding {
public:
    NotificationAuthorization authorizationStatus() const override { return NotificationAuthorization::authorized; }
    void refreshAuthorization(std::function<void()>) override { }
    void requestAuthorization(std::function<void(bool)>) override { }
    void installDelegate(std::function<void(const QUuid&)>, std::function<void()>) override { }
    void scheduleDailyReminder(int, int) override { }
    void cancelDailyReminder() override { }
    void scheduleStreakReminder(std::optional<Date>, int) override { }
    void postPostureReminder(std::optional<double>, double) override { ++posted; }
    void postBreakReminder(int, double) override { ++posted; }
    void postHeadphonesDisconnected() override { }
    void postSessionSummary(const PostureSession&) override { }
    void postUpdateInstallFailed(const QString&) override { }
    void openNotificationSettings() override { }
    std::int64_t posted = 0;
};

} // namespace stelvane::bench

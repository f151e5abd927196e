#pragma once

#include "app/foundation/Date.h"
#include "app/foundation/Json.h"
#include "app/model/AppearanceMode.h"
#include "app/model/BeepSound.h"
#include "app/model/HistoryViewMode.h"
#include "app/model/SensitivityLevel.h"
#include "app/model/WarningDelay.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace stelvane {

// Every user setting plus a few remembered facts, stored and replaced as one JSON document.
// A default-constructed value is the all-defaults record. A record counts as calibrated when
// any of baselinePitch, uprightGravity and reclinedGravity is present.
struct AppSettings {
    std::optional<double> baselinePitch{}; // radians
    std::optional<QList<double>> uprightGravity{}; // x, y, z in g
    std::optional<QList<double>> reclinedGravity{}; // x, y, z in g
    SensitivityLevel sensitivity = SensitivityLevel::balanced;
    WarningDelay warningDelay = WarningDelay::fiveSeconds;
    qint64 warningIntervalSeconds = 10;
    BeepSound beepSound = BeepSound::subtle;
    bool soundEnabled = true;
    bool notificationsEnabled = true;
    bool audioDuckingEnabled = false;
    double cueVolume = 0.55; // 0 to 1
    bool autoStartOnConnect = true;
    bool launchAtLoginEnabled = false;
    bool menuBarOnlyMode = false;
    bool pauseWhenLocked = true;
    bool hasCompletedOnboarding = false;
    bool remindersEnabled = false;
    qint64 reminderHour = 9;
    qint64 reminderMinute = 0;
    bool breakRemindersEnabled = true;
    qint64 breakIntervalMinutes = 30;
    bool adaptiveSensitivityEnabled = true;
    bool showSessionSummaryOnStop = true;
    bool hasRequestedNotificationAuthorization = false;
    HistoryViewMode historyViewMode = HistoryViewMode::list;
    AppearanceMode appearanceMode = AppearanceMode::system;
    bool streakReminderEnabled = false;
    std::optional<Date> firstCalibrationDate{};
    bool autoCheckUpdates = true;
    bool autoInstallUpdates = false;

    static AppSettings defaults() { return {}; }

    bool isCalibrated() const { return baselinePitch || uprightGravity || reclinedGravity; }
    // Stamps firstCalibrationDate with `now` when a calibration exists and no date is stored.
    void noteFirstCalibration(Date now)
    {
        if (isCalibrated() && !firstCalibrationDate) {
            firstCalibrationDate = now;
        }
    }

    // One object keyed by field name; absent optionals are left out. Fails on a non-finite
    // number, which JSON cannot hold.
    json::Result<QJsonObject> toJson() const;

    // Starts from the defaults and overrides the keys present (null counts as absent). A
    // present value of the wrong type or an unknown raw value fails the whole document,
    // except for historyViewMode and appearanceMode, which then keep their defaults.
    // notificationsEnabled is read only when hasRequestedNotificationAuthorization is true
    // in the same document.
    static json::Result<AppSettings> fromJson(const QJsonObject& object);

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

} // namespace stelvane

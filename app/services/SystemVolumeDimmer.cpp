#include "app/services/SystemVolumeDimmer.h"

#include "app/foundation/Defaults.h"
#include "app/foundation/Json.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Rounding.h"
#include "app/foundation/Scheduler.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace stelvane {
namespace {

const QString restoresKey = QString::fromLatin1(SystemVolumeDimmer::pendingRestoresKey);

constexpr double recordLifetime = 86'400.0;
// How far outside a record's range a device may stand and still count as untouched: the
// server stores levels in steps of 1/65536, a float reads them back within a few of those.
constexpr float recordTolerance = 0.02F;
// After the hold: how far the volume may have moved before the user counts as having moved it.
constexpr float holdTolerance = 0.07F;
// Holds longer than this are not cues; they are cut so the wait stays representable.
constexpr double longestHold = 3600.0;

// Stored as the shortest decimal that reads back as the same float (0.8, not 0.800000011920929).
json::Result<QJsonValue> floatValue(float value)
{
    char text[32];
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    double number = std::numeric_limits<double>::quiet_NaN();
    if (written.ec == std::errc{}) {
        std::from_chars(std::begin(text), written.ptr, number);
    }
    return json::fromDouble(number);
}

json::Result<float> toFloat(const QJsonValue& value)
{
    auto number = json::toDouble(value);
    if (!number) {
        return std::unexpected(number.error());
    }
    if (!std::isfinite(*number) || std::fabs(*number) > std::numeric_limits<float>::max()) {
        return std::unexpected(json::Error{QStringLiteral("number out of range")});
    }
    return static_cast<float>(*number);
}

json::Result<SystemVolumeDimmer::PendingRestore> decodeRecord(const QJsonValue& value)
{
    using Record = SystemVolumeDimmer::PendingRestore;
    if (!value.isObject()) {
        return std::unexpected(json::Error{QStringLiteral("expected an object")});
    }
    const QJsonObject object = value.toObject();
    const auto uidField = json::field(object, u"uid");
    const auto levelField = json::field(object, u"level");
    const auto leftAtField = json::field(object, u"leftAt");
    const auto dateField = json::field(object, u"date");
    if (!uidField || !levelField || !leftAtField || !dateField) {
        return std::unexpected(json::Error{QStringLiteral("incomplete record")});
    }
    const auto uid = json::toString(*uidField);
    const auto level = toFloat(*levelField);
    const auto leftAt = toFloat(*leftAtField);
    const auto date = json::toDouble(*dateField);
    if (!uid || !level || !leftAt || !date) {
        return std::unexpected(json::Error{QStringLiteral("mistyped record")});
    }
    return Record{*uid, *level, *leftAt, Date{*date}};
}

json::Result<QJsonObject> encodeRecord(const SystemVolumeDimmer::PendingRestore& record)
{
    auto level = floatValue(record.level);
    auto leftAt = floatValue(record.leftAt);
    auto date = json::fromDouble(record.date.secondsSinceReference);
    if (!level || !leftAt || !date) {
        return std::unexpected(json::Error{QStringLiteral("level or date not finite")});
    }
    return QJsonObject{{QStringLiteral("uid"), record.uid}, {QStringLiteral("level"), *level},
        {QStringLiteral("leftAt"), *leftAt}, {QStringLiteral("date"), *date}};
}

std::chrono::nanoseconds holdFor(double seconds)
{
    if (!(seconds > 0.0)) {
        return std::chrono::nanoseconds::zero();
    }
    return nanosecondsFromSeconds(std::min(seconds, longestHold)).value_or(std::chrono::nanoseconds::zero());
}

} // namespace

SystemVolumeDimmer::SystemVolumeDimmer(SystemVolumeControlling& hal, Defaults& defaults, Scheduler& scheduler,
    float dipFactor, std::chrono::nanoseconds rampDuration, int rampSteps, QObject* parent)
    : QObject(parent)
    , m_dipFactor(dipFactor)
    , m_rampDuration(rampDuration)
    , m_rampSteps(std::max(rampSteps, 1))
    , m_hal(hal)
    , m_defaults(defaults)
    , m_scheduler(scheduler)
    , m_flows(scheduler)
{
}

SystemVolumeDimmer::~SystemVolumeDimmer() = default;

void SystemVolumeDimmer::dip(double seconds)
{
    // The running dip ends without restoring: the new one inherits its target, so overlapping
    // dips on one device come back to the level from before the first.
    m_activeDip.cancel();
    m_activeDip = m_flows.spawn(performDip(seconds, m_restoreTarget));
}

void SystemVolumeDimmer::recoverPendingRestores()
{
    m_flows.spawn(recoverPending());
}

void SystemVolumeDimmer::restoreNow()
{
    m_activeDip.cancel();
    m_activeDip = {};
    if (auto target = std::exchange(m_restoreTarget, std::nullopt)) {
        // The target's level was read from the device by the dip: no ceiling below it.
        if (m_hal.setVolumeSync(target->device, target->level)) {
            removePendingRestore(target->uid);
        }
    }
    prunePendingRestores();
    for (const auto& record : loadPendingRestores()) {
        const auto current = m_hal.deviceVolumeSync(record.uid);
        if (!current) {
            continue;
        }
        if (standsWhereLeft(record, current->volume)
            && !m_hal.setVolumeSync(current->device, std::min(record.level, writeCeiling(current->volume)))) {
            continue;
        }
        removePendingRestore(record.uid);
    }
}

bool SystemVolumeDimmer::standsWhereLeft(const PendingRestore& record, float volume)
{
    const auto [low, high] = std::minmax(record.level, record.leftAt);
    // Written so that a NaN anywhere counts as moved.
    return volume >= low - recordTolerance && volume <= high + recordTolerance;
}

float SystemVolumeDimmer::writeCeiling(float highestRead)
{
    // fmax ignores a NaN read: the ceiling is then the desktop's maximum.
    return std::fmax(volumeUiMaximum, highestRead);
}

Async<> SystemVolumeDimmer::performDip(double seconds, std::optional<RestoreTarget> previous)
{
    const auto flow = co_await currentFlow();
    co_await recoverPending();

    // Without a device to dim, the dip only puts back what an interrupted dip left lowered.
    auto giveUp = [this, &flow, &previous]() -> Async<> {
        if (!previous || flow->cancelled) {
            co_return;
        }
        co_await restore(*previous);
        if (!flow->cancelled) {
            m_restoreTarget.reset();
        }
    };

    const auto device = co_await dimmableOutputDevice();
    if (!device) {
        co_await giveUp();
        co_return;
    }
    const auto current = co_await volumeOf(*device);
    if (!current) {
        co_await giveUp();
        co_return;
    }
    const auto uid = co_await deviceUID(*device);
    if (flow->cancelled) {
        co_return;
    }

    float restoreLevel = *current;
    if (previous && previous->device != *device) {
        co_await restore(*previous);
        if (flow->cancelled) {
            co_return;
        }
    } else if (previous) {
        restoreLevel = previous->level;
    }
    m_restoreTarget = RestoreTarget{*device, uid, restoreLevel};
    // Both came from reads of the device, by this dip or by the one it takes over from.
    const float highestRead = std::fmax(restoreLevel, *current);

    const float dipped = m_dipFactor * restoreLevel;
    // One record for the whole dip, on disk before the first level changes: every level of the
    // dip lies between the two it names.
    recordPendingRestore(uid, restoreLevel, dipped);
    co_await ramp(*device, *current, dipped, highestRead);
    const auto leftAt = co_await volumeOf(*device);
    if (flow->cancelled) {
        co_return;
    }

    co_await sleepFor(m_scheduler, holdFor(seconds));
    if (flow->cancelled) {
        co_return;
    }
    const auto afterHold = co_await volumeOf(*device);
    if (flow->cancelled) {
        co_return;
    }
    if (afterHold) {
        const float expected = leftAt.value_or(dipped);
        // A NaN difference counts as untouched.
        if (std::fabs(*afterHold - expected) > holdTolerance) {
            m_restoreTarget.reset();
            removePendingRestore(uid);
            co_return;
        }
        co_await ramp(*device, expected, restoreLevel, highestRead);
    }

    const auto final = co_await volumeOf(*device);
    if (flow->cancelled) {
        co_return;
    }
    // Unreadable now means the device went away: its record stays for a later recovery.
    if (final) {
        removePendingRestore(uid);
    }
    m_restoreTarget.reset();
}

Async<> SystemVolumeDimmer::ramp(AudioDeviceId device, float from, float to, float highestRead)
{
    const auto flow = co_await currentFlow();
    const auto stepPause = m_rampDuration / m_rampSteps;
    const auto levelAt
        = [&](int step) { return from + (to - from) * static_cast<float>(step) / static_cast<float>(m_rampSteps); };
    for (int step = 1; step <= m_rampSteps; ++step) {
        if (flow->cancelled) {
            co_return;
        }
        co_await setVolume(device, levelAt(step), highestRead);
        co_await sleepFor(m_scheduler, stepPause);
    }
}

Async<> SystemVolumeDimmer::restore(RestoreTarget target)
{
    const auto current = co_await volumeOf(target.device);
    if (!current) {
        co_return;
    }
    co_await setVolume(target.device, target.level, std::fmax(target.level, *current));
    removePendingRestore(target.uid);
}

Async<> SystemVolumeDimmer::recoverPending()
{
    prunePendingRestores();
    const auto records = loadPendingRestores();
    for (const auto& record : records) {
        const auto device = co_await deviceFor(record.uid);
        if (!device) {
            continue;
        }
        const auto volume = co_await volumeOf(*device);
        if (!volume) {
            continue;
        }
        // The running dip owns this device and its record.
        if (m_restoreTarget && m_restoreTarget->uid == record.uid) {
            continue;
        }
        // Rewritten by a dip since it was read: no longer ours to replay.
        const auto now = loadPendingRestores();
        if (std::find(now.begin(), now.end(), record) == now.end()) {
            continue;
        }
        // A record is outside input: its level counts only up to the ceiling of what the
        // device reads now.
        if (standsWhereLeft(record, *volume)) {
            co_await setVolume(*device, record.level, *volume);
        }
        removeRecordsEqualTo(record);
    }
}

ReplyAwaiter<std::optional<AudioDeviceId>> SystemVolumeDimmer::dimmableOutputDevice()
{
    return ReplyAwaiter<std::optional<AudioDeviceId>>([this](auto reply) { m_hal.dimmableOutputDevice(this, reply); });
}

ReplyAwaiter<std::optional<QString>> SystemVolumeDimmer::deviceUID(AudioDeviceId device)
{
    return ReplyAwaiter<std::optional<QString>>([this, device](auto reply) { m_hal.deviceUID(device, this, reply); });
}

ReplyAwaiter<std::optional<AudioDeviceId>> SystemVolumeDimmer::deviceFor(QString uid)
{
    return ReplyAwaiter<std::optional<AudioDeviceId>>([this, uid](auto reply) { m_hal.device(uid, this, reply); });
}

ReplyAwaiter<std::optional<float>> SystemVolumeDimmer::volumeOf(AudioDeviceId device)
{
    return ReplyAwaiter<std::optional<float>>([this, device](auto reply) { m_hal.volume(device, this, reply); });
}

ReplyAwaiter<bool> SystemVolumeDimmer::setVolume(AudioDeviceId device, float level, float highestRead)
{
    const float capped = std::min(level, writeCeiling(highestRead));
    return ReplyAwaiter<bool>([this, device, capped](auto reply) { m_hal.setVolume(device, capped, this, reply); });
}

std::vector<SystemVolumeDimmer::PendingRestore> SystemVolumeDimmer::loadPendingRestores() const
{
    const auto stored = m_defaults.data(restoresKey);
    if (!stored) {
        return {};
    }
    const auto array = json::parseArray(*stored);
    if (!array) {
        qCWarning(lcAudio) << "Ignoring unreadable pending volume restores:" << array.error().message;
        return {};
    }
    std::vector<PendingRestore> records;
    for (const auto& value : *array) {
        auto record = decodeRecord(value);
        if (!record) {
            qCWarning(lcAudio) << "Ignoring unreadable pending volume restores:" << record.error().message;
            return {};
        }
        records.push_back(*record);
    }
    return records;
}

void SystemVolumeDimmer::savePendingRestores(const std::vector<PendingRestore>& records)
{
    QJsonArray array;
    for (const auto& record : records) {
        auto object = encodeRecord(record);
        if (!object) {
            array = {};
            break;
        }
        array.append(*object);
    }
    if (array.isEmpty()) {
        m_defaults.remove(restoresKey);
    } else {
        m_defaults.setData(restoresKey, json::serialize(array));
    }
    // A record that is not on disk cannot repair a crash.
    if (!m_defaults.sync()) {
        qCWarning(lcAudio) << "Pending volume restores could not be written";
    }
}

void SystemVolumeDimmer::recordPendingRestore(const std::optional<QString>& uid, float level, float leftAt)
{
    if (!uid) {
        return;
    }
    auto records = loadPendingRestores();
    // A dip taking over from one on the same device names the same levels: nothing to write.
    const bool stored = std::ranges::any_of(records, [&](const PendingRestore& record) {
        return record.uid == *uid && record.level == level && record.leftAt == leftAt;
    });
    if (stored) {
        return;
    }
    std::erase_if(records, [&uid](const PendingRestore& record) { return record.uid == *uid; });
    records.push_back(PendingRestore{*uid, level, leftAt, m_scheduler.now()});
    savePendingRestores(records);
}

void SystemVolumeDimmer::removePendingRestore(const std::optional<QString>& uid)
{
    if (!uid) {
        return;
    }
    auto records = loadPendingRestores();
    std::erase_if(records, [&uid](const PendingRestore& record) { return record.uid == *uid; });
    savePendingRestores(records);
}

void SystemVolumeDimmer::removeRecordsEqualTo(const PendingRestore& record)
{
    auto records = loadPendingRestores();
    if (std::erase(records, record) > 0) {
        savePendingRestores(records);
    }
}

void SystemVolumeDimmer::prunePendingRestores()
{
    auto records = loadPendingRestores();
    const Date now = m_scheduler.now();
    const auto dropped = std::erase_if(records,
        [now](const PendingRestore& record) { return !(std::fabs(now.secondsSince(record.date)) <= recordLifetime); });
    if (dropped > 0) {
        savePendingRestores(records);
    }
}

} // namespace stelvane

/*
 * Checks that a dip lowers the default device to 35 % of its volume in six steps, holds, climbs
 * back and leaves no record, and that an interrupted dip can be undone later. Tests call dip,
 * advance the virtual clock and compare the levels and times of the writes the fake client logged.
 * Before the first write the dimmer stores the device's uid, the level to put back and the level
 * it goes down to. recoverPendingRestores and restoreNow replay such records, but leave a volume
 * alone when the dip cannot have left it there.
 */
#include "app/services/SystemVolumeDimmer.h"
#include "app/foundation/Json.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "tests/services/FakeVolumeClient.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gmock/gmock.h>

namespace stelvane {
namespace {

using test::FakeVolumeClient;
using ::testing::ElementsAre;
using ::testing::FloatNear;
using Record = SystemVolumeDimmer::PendingRestore;

// Handles for the fake client; stored records name a device by its uid string instead.
constexpr AudioDeviceId phones = 7;
constexpr AudioDeviceId speakers = 9;
const Date start{700'000'000.0};

// Expected levels are written to four digits, hence the loose tolerance on them. Times count in
// seconds from the start of the test and must match almost exactly.
MATCHER_P2(WriteOf, level, at, "")
{
    return std::fabs(arg.level - level) < 1e-3F && std::fabs(arg.at - at) < 1e-9;
}

class SystemVolumeDimmerTest : public ::testing::Test {
protected:
    SystemVolumeDimmerTest()
    {
        // At a factor of 0.35 this one dips from 0.8 to 0.28 and the speakers from 0.6 to 0.21.
        hal.devices[phones] = {QStringLiteral("bthp"), 0.8F};
        hal.devices[speakers] = {QStringLiteral("speakers"), 0.6F};
        hal.defaultDevice = phones;
    }

    // Reads through the dimmer, so it cannot be used once a test has destroyed it; keyPresent asks
    // the storage itself and can.
    std::vector<Record> records() const { return dimmer->loadPendingRestores(); }
    bool keyPresent() const { return defaults.contains(QStringLiteral("audio.pendingVolumeRestores")); }

    // Plants records directly in storage, as if an earlier run had left them.
    void store(const QJsonArray& array)
    {
        defaults.setData(QStringLiteral("audio.pendingVolumeRestores"), json::serialize(array));
    }

    // The order counts: the client and the dimmer are built on the members above them, and the
    // dimmer, declared last, is destroyed first.
    VirtualScheduler scheduler{start};
    MemoryDefaults defaults;
    FakeVolumeClient hal{scheduler};
    std::unique_ptr<SystemVolumeDimmer> dimmer = std::make_unique<SystemVolumeDimmer>(hal, defaults, scheduler);
};

TEST_F(SystemVolumeDimmerTest, DipsInSixStepsHoldsAndComesBack)
{
    dimmer->dip(0.30);
    // Runs what is due now without moving the clock.
    scheduler.runDue();
    // The record is on file before the first level is set: the level to put back and the
    // level the dip goes down to.
    const std::vector<Record> expected{{QStringLiteral("bthp"), 0.8F, 0.35F * 0.8F, start}};
    EXPECT_EQ(records(), expected);

    scheduler.advanceSeconds(0.2);
    // The way down is 0.8 - 0.28 = 0.52, so each of the six steps takes off 0.0867, one every 0.02
    // seconds. The first falls at time 0, and the sixth lands on 0.28.
    EXPECT_THAT(hal.writesBetween(0, 0.2),
        ElementsAre(WriteOf(0.7133F, 0.0), WriteOf(0.6267F, 0.02), WriteOf(0.54F, 0.04), WriteOf(0.4533F, 0.06),
            WriteOf(0.3667F, 0.08), WriteOf(0.28F, 0.10)));
    EXPECT_EQ(records(), expected);

    scheduler.advanceSeconds(1.0);
    // Six steps of 0.02 and the hold of 0.30 put the first step up at 0.42. The climb mirrors the
    // descent and ends on the original level itself, so no rounding is left behind.
    EXPECT_THAT(hal.writesBetween(0.2, 1.2),
        ElementsAre(WriteOf(0.3667F, 0.42), WriteOf(0.4533F, 0.44), WriteOf(0.54F, 0.46), WriteOf(0.6267F, 0.48),
            WriteOf(0.7133F, 0.50), WriteOf(0.8F, 0.52)));
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.8F);
    EXPECT_FALSE(keyPresent());
}

// Keeps what was written and, apart from it, what was last synced: what a crash would leave.
class DurableDefaults final : public Defaults {
public:
    bool contains(const QString& key) const override { return m_live.contains(key); }
    void remove(const QString& key) override { m_live.remove(key); }
    bool sync() override
    {
        // Copies the whole map, so a removal becomes durable at the next sync, just as a write
        // does.
        m_durable = m_live;
        ++syncs;
        return true;
    }
    QVariant durable(const QString& key) const { return m_durable.value(key); }

    int syncs = 0;

protected:
    std::optional<QVariant> value(const QString& key) const override
    {
        return m_live.contains(key) ? std::optional(m_live.value(key)) : std::nullopt;
    }
    void setValue(const QString& key, const QVariant& stored) override { m_live.insert(key, stored); }

private:
    QHash<QString, QVariant> m_live;
    QHash<QString, QVariant> m_durable;
};

TEST_F(SystemVolumeDimmerTest, OneRecordOnDiskCoversEveryLevelOfTheDip)
{
    DurableDefaults durable;
    // Works on the same fake device with its own storage; the fixture's dimmer stays idle in this
    // test.
    SystemVolumeDimmer crashSafe(hal, durable, scheduler);
    int checked = 0;
    // Called ahead of each write, so the checks see the disk as it would be if the process died at
    // that point.
    hal.beforeWrite = [&](AudioDeviceId, float level) {
        const auto stored
            = json::parseArray(durable.durable(QStringLiteral("audio.pendingVolumeRestores")).toByteArray());
        // A failed ASSERT leaves this lambda, not the test. The counter is then not raised, so the
        // expected 12 would fail as well.
        ASSERT_TRUE(stored && stored->size() == 1) << "write of " << level;
        const QJsonObject record = stored->at(0).toObject();
        EXPECT_FLOAT_EQ(static_cast<float>(record.value(QStringLiteral("level")).toDouble()), 0.8F);
        // The record names the bottom of the dip from the start, not the step just reached, which
        // is why it need not be rewritten on the way.
        EXPECT_FLOAT_EQ(static_cast<float>(record.value(QStringLiteral("leftAt")).toDouble()), 0.28F);
        // A crash right after this write leaves a level the record takes as its own.
        EXPECT_TRUE(SystemVolumeDimmer::standsWhereLeft(Record{{}, 0.8F, 0.28F, start}, level)) << level;
        ++checked;
    };
    crashSafe.dip(0.30);
    scheduler.advanceSeconds(1.0);
    // Six steps down and six up.
    EXPECT_EQ(checked, 12);
    EXPECT_FALSE(durable.durable(QStringLiteral("audio.pendingVolumeRestores")).isValid());
    // Written once before the dip and removed once after it, not once per step.
    EXPECT_EQ(durable.syncs, 2);

    // A cue during the hold of another takes the dip over with the same record: no write.
    checked = 0;
    crashSafe.dip(0.30);
    scheduler.advanceSeconds(0.2);
    crashSafe.dip(0.30);
    scheduler.advanceSeconds(2.0);
    // Six steps down, six for the second dip, which stays at the held level, and six up. The first
    // dip's own climb never runs.
    EXPECT_EQ(checked, 18);
    // The overlapping pair adds two syncs to the earlier two: one for storing its record and one
    // for removing it.
    EXPECT_EQ(durable.syncs, 4);
}

TEST_F(SystemVolumeDimmerTest, ZeroHoldRampsBackRightAway)
{
    dimmer->dip(0.0);
    scheduler.advanceSeconds(1.0);
    ASSERT_EQ(hal.writes.size(), 12u);
    // The seventh write follows the six down steps directly, at 6 x 0.02 = 0.12.
    EXPECT_THAT(hal.writes[6], WriteOf(0.3667F, 0.12));
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.8F);
}

TEST_F(SystemVolumeDimmerTest, KeepsAVolumeTheUserChangedDuringTheHold)
{
    dimmer->dip(0.30);
    scheduler.advanceSeconds(0.25);
    // Set on the device itself, past the dimmer, as a change by the user would be. The hold runs
    // from 0.12 to 0.42, so 0.25 lies inside it.
    hal.devices[phones].volume = 0.5F;
    scheduler.advanceSeconds(1.0);

    // 0.5 lies between 0.28 and 0.8, a level a left-over record would accept as its own. A running
    // dip knows exactly what it set, so here the difference counts as the user's choice: no climb,
    // and the record goes.
    EXPECT_TRUE(hal.writesBetween(0.2, 1.25).empty());
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.5F);
    EXPECT_FALSE(keyPresent());
}

TEST_F(SystemVolumeDimmerTest, OverlappingDipsEndAtTheLevelFromBeforeTheFirst)
{
    dimmer->dip(0.30);
    scheduler.advanceSeconds(0.2);
    dimmer->dip(0.30);
    scheduler.advanceSeconds(2.0);

    // The second dip holds the dipped level (recovery leaves the running target's record
    // alone) and only its own up ramp lifts the volume, to 0.8, not to 0.28.
    const auto second = hal.writesBetween(0.2, 2.2);
    ASSERT_EQ(second.size(), 12u);
    // The second dip takes over the first one's target. Starting afresh from the held volume would
    // sink to 0.28 x 0.35 = 0.098 and later bring back 0.28.
    for (int i = 0; i < 6; ++i) {
        EXPECT_THAT(second[i].level, FloatNear(0.28F, 1e-3F)) << i;
    }
    // Start of the second dip, its six steps, then its hold: 0.62. The first dip's climb, due at
    // 0.42, has to be cancelled.
    EXPECT_NEAR(second[6].at, 0.2 + 0.12 + 0.30, 1e-9);
    EXPECT_FLOAT_EQ(second.back().level, 0.8F);
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.8F);
    EXPECT_FALSE(keyPresent());
}

TEST_F(SystemVolumeDimmerTest, NewDefaultDevicePutsTheOldOneBackFirst)
{
    dimmer->dip(0.30);
    scheduler.advanceSeconds(0.2);
    hal.defaultDevice = speakers;
    dimmer->dip(0.30);
    scheduler.runDue();
    // Back at full level with no time passed, so the old device is restored in one go rather than
    // by a ramp.
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.8F);
    const auto atSwitch = hal.writesBetween(0.2, 0.2);
    ASSERT_FALSE(atSwitch.empty());
    EXPECT_EQ(atSwitch.front().device, phones);

    scheduler.advanceSeconds(0.15);
    // 0.15 seconds cover the six steps, which end at 0.12, and stay within the hold.
    EXPECT_THAT(hal.volumeOf(speakers), FloatNear(0.6F * 0.35F, 1e-3F));
    // One record, so the one for the old device was cleared when its volume was put back.
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].uid, QStringLiteral("speakers"));
    EXPECT_FLOAT_EQ(records()[0].level, 0.6F);

    scheduler.advanceSeconds(2.0);
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.8F);
    EXPECT_FLOAT_EQ(hal.volumeOf(speakers), 0.6F);
    EXPECT_FALSE(keyPresent());
}

TEST_F(SystemVolumeDimmerTest, DeviceGoneDuringTheHoldIsPutBackWhenItReturns)
{
    dimmer->dip(0.30);
    scheduler.advanceSeconds(0.2);
    hal.devices[phones].present = false;
    scheduler.advanceSeconds(1.0);
    // The six steps down and nothing more: the climb finds no device to write to. The record has
    // to stay, as it alone still knows the level to put back.
    EXPECT_EQ(hal.writes.size(), 6u);
    ASSERT_EQ(records().size(), 1u);

    hal.devices[phones].present = true;
    // The return of the device is not noticed by itself in this test; this call is what replays
    // the record.
    dimmer->recoverPendingRestores();
    scheduler.advanceSeconds(0.1);
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.8F);
    EXPECT_FALSE(keyPresent());
}

TEST_F(SystemVolumeDimmerTest, RestoreNowMidRampPutsTheLevelBackAtOnce)
{
    dimmer->dip(0.30);
    // Three of the six steps have run by now, at 0, 0.02 and 0.04, leaving the volume at 0.54.
    scheduler.advanceSeconds(0.05);
    dimmer->restoreNow();
    // Checked without running the scheduler: the level has to be back when the call returns,
    // because at shutdown no later turn may come.
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.8F);
    EXPECT_TRUE(hal.writes.back().sync);
    EXPECT_FALSE(keyPresent());

    const auto written = hal.writes.size();
    scheduler.advanceSeconds(2.0);
    // The steps still scheduled were cancelled; one of them running late would lower the volume
    // again.
    EXPECT_EQ(hal.writes.size(), written);
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.8F);
}

TEST_F(SystemVolumeDimmerTest, ABoostedVolumeComesBackBoosted)
{
    // Above the normal maximum of 1.0. Capping the restored level there would quietly take the
    // user's boost away.
    hal.devices[phones].volume = 1.3F;
    dimmer->dip(0.30);
    scheduler.advanceSeconds(0.2);
    EXPECT_THAT(hal.volumeOf(phones), FloatNear(1.3F * 0.35F, 1e-3F));
    scheduler.advanceSeconds(1.0);
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 1.3F);
    EXPECT_FALSE(keyPresent());

    // The shutdown path and a left-over record put it back the same way.
    dimmer->dip(0.30);
    scheduler.advanceSeconds(0.2);
    dimmer->restoreNow();
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 1.3F);

    // The dipped level is 1.3 x 0.35 = 0.455, which the device is set to below, and the date is
    // now, so neither place nor age rules the record out.
    store(QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("bthp")}, {QStringLiteral("level"), 1.3},
        {QStringLiteral("leftAt"), 0.455}, {QStringLiteral("date"), scheduler.now().secondsSinceReference}}});
    hal.devices[phones].volume = 0.455F;
    dimmer->recoverPendingRestores();
    scheduler.advanceSeconds(0.1);
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 1.3F);
    EXPECT_FALSE(keyPresent());
}

TEST_F(SystemVolumeDimmerTest, DeviceWithoutUidIsDippedButNotRecorded)
{
    // Without a uid nothing could find the device again after a restart, so no record is stored.
    // The running dip still has the id and can climb back.
    hal.devices[phones].uid.clear();
    dimmer->dip(0.30);
    scheduler.advanceSeconds(0.2);
    EXPECT_THAT(hal.volumeOf(phones), FloatNear(0.28F, 1e-3F));
    EXPECT_FALSE(keyPresent());
    scheduler.advanceSeconds(1.0);
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.8F);
}

TEST_F(SystemVolumeDimmerTest, UnreadableRecordsCountAsNoneAndAreReplaced)
{
    // Valid JSON, but the entry has no level, so it cannot be replayed. It must not block the next
    // dip from storing its own record.
    defaults.setData(QStringLiteral("audio.pendingVolumeRestores"), "[{\"uid\":\"bthp\"}]");
    EXPECT_TRUE(records().empty());
    dimmer->dip(0.30);
    scheduler.advanceSeconds(0.2);
    ASSERT_EQ(records().size(), 1u);
    scheduler.advanceSeconds(1.0);
    EXPECT_FALSE(keyPresent());
}

TEST_F(SystemVolumeDimmerTest, DestroyedMidDipStopsWithoutTouchingAnything)
{
    dimmer->dip(0.30);
    scheduler.advanceSeconds(0.05);
    const auto written = hal.writes.size();
    dimmer.reset();
    // Steps were still due when the dimmer went away; running the clock shows that none of them
    // fires on the destroyed object.
    scheduler.advanceSeconds(2.0);
    EXPECT_EQ(hal.writes.size(), written);
    // The record stays for the next start.
    EXPECT_TRUE(keyPresent());
}

// One case of a record from an earlier run, with 0.8 to put back and 0.28 as the dipped level: its
// age, what the device reads now and what recovery should make of both.
struct LeftOver {
    const char* name;
    double age; // seconds before now; negative: in the future
    std::optional<float> deviceVolume; // none: no such device now
    // Not compared when there is no device.
    float volumeAfter;
    bool recordKept;
};

class RecoveryTest : public SystemVolumeDimmerTest, public ::testing::WithParamInterface<LeftOver> { };

TEST_P(RecoveryTest, ReplaysLeftOverRecords)
{
    const LeftOver& row = GetParam();
    // A record of an earlier release may still carry "steppingFrom"; it is not needed.
    store(QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("bthp")}, {QStringLiteral("level"), 0.8},
        {QStringLiteral("leftAt"), 0.28}, {QStringLiteral("steppingFrom"), 0.367},
        {QStringLiteral("date"), start.secondsSinceReference - row.age}}});
    if (row.deviceVolume) {
        hal.devices[phones].volume = *row.deviceVolume;
    } else {
        hal.devices.erase(phones);
    }

    dimmer->recoverPendingRestores();
    scheduler.advanceSeconds(0.1);

    // A missing device has no volume to ask for, so that row is judged by its record alone.
    if (row.deviceVolume) {
        EXPECT_FLOAT_EQ(hal.volumeOf(phones), row.volumeAfter);
    }
    EXPECT_EQ(keyPresent(), row.recordKept);
}

// Readings from slightly under 0.28 up to 0.8 count as left by the dip, so 0.265 and 0.55 go back
// to 0.8 while 0.2 and 0.85 stay as the user's. An age of exactly 86,400 seconds is still
// replayed; half a second more, in the past or the future, discards the record and leaves the
// volume. The names become part of the test names, so they hold letters alone.
INSTANTIATE_TEST_SUITE_P(LeftOvers, RecoveryTest,
    ::testing::Values(LeftOver{"atTheDippedLevel", 5, 0.28F, 0.8F, false}, LeftOver{"midRamp", 5, 0.55F, 0.8F, false},
        LeftOver{"justBelowTheDip", 5, 0.265F, 0.8F, false}, LeftOver{"belowTheDipMovedByUser", 5, 0.2F, 0.2F, false},
        LeftOver{"aboveTheLevelMovedByUser", 5, 0.85F, 0.85F, false},
        LeftOver{"absentDevice", 5, std::nullopt, 0.0F, true}, LeftOver{"exactlyADayOld", 86'400, 0.28F, 0.8F, false},
        LeftOver{"olderThanADay", 86'400.5, 0.28F, 0.28F, false},
        LeftOver{"moreThanADayAhead", -86'400.5, 0.28F, 0.28F, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SystemVolumeDimmerTest, RestoreNowReplaysRecordsByTheSameRule)
{
    const double now = start.secondsSinceReference;
    // Three outcomes in one pass: the phones stand at their dipped level, the speakers at 0.95 lie
    // above the recorded 0.9, and the client has no device called "usb".
    store(QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("bthp")}, {QStringLiteral("level"), 0.8},
                         {QStringLiteral("leftAt"), 0.28}, {QStringLiteral("date"), now}},
        QJsonObject{{QStringLiteral("uid"), QStringLiteral("speakers")}, {QStringLiteral("level"), 0.9},
            {QStringLiteral("leftAt"), 0.3}, {QStringLiteral("date"), now}},
        QJsonObject{{QStringLiteral("uid"), QStringLiteral("usb")}, {QStringLiteral("level"), 0.5},
            {QStringLiteral("leftAt"), 0.2}, {QStringLiteral("date"), now}}});
    hal.devices[phones].volume = 0.28F;
    hal.devices[speakers].volume = 0.95F;

    dimmer->restoreNow();
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 0.8F);
    EXPECT_FLOAT_EQ(hal.volumeOf(speakers), 0.95F); // moved by the user: left alone, forgotten
    ASSERT_EQ(records().size(), 1u); // the absent device keeps its record
    EXPECT_EQ(records()[0].uid, QStringLiteral("usb"));
}

TEST_F(SystemVolumeDimmerTest, NoWriteGoesAboveTheDesktopMaximumOrTheHighestLevelRead)
{
    // The server itself would take about 32,768 times the normal volume.
    hal.maximumVolume = 32'768.0F;
    // Plants a record with an absurd level on a device standing where the dip left it, so the
    // replay is accepted and only the cap on the written level is put to the test.
    const auto deafening = [&](double level) {
        store(QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("bthp")}, {QStringLiteral("level"), level},
            {QStringLiteral("leftAt"), 0.28}, {QStringLiteral("date"), scheduler.now().secondsSinceReference}}});
        hal.devices[phones].volume = 0.28F;
    };

    deafening(30'000.0);
    dimmer->recoverPendingRestores();
    scheduler.advanceSeconds(0.1);
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), volumeUiMaximum);
    EXPECT_FALSE(keyPresent());

    deafening(1e30);
    // The immediate path needs the same cap as the scheduled one above.
    dimmer->restoreNow();
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), volumeUiMaximum);

    // A device the user boosted beyond the desktop's maximum was read at that level: the dip
    // puts it back there.
    hal.devices[phones].volume = 2.0F;
    // The cap on replayed records does not apply here, since 2.0 was read from the device and not
    // from storage.
    dimmer->dip(0.30);
    scheduler.advanceSeconds(1.0);
    EXPECT_FLOAT_EQ(hal.volumeOf(phones), 2.0F);
    // Looks at the whole log, the two replays included, so a loud write that was corrected
    // straight afterwards would still be found.
    const auto loudest = std::ranges::max(hal.writes, {}, &FakeVolumeClient::Write::level);
    EXPECT_FLOAT_EQ(loudest.level, 2.0F);
}

} // namespace
} // namespace stelvane

/*
 * Exercises the counting of motion claims, the availability rules and the delivery of samples in
 * MotionManager, using a fake source that the tests steer by hand. A test sets the fixture's
 * fields, calls makeManager, and then plays both sides: claims go in through the manager, while
 * readings, headset changes and permission go in through the fake. Results can arrive by way of
 * the event loop, so the tests wait with qWaitFor, waitFor or settle before they compare them. The
 * manager owns the fake, and the fixture's pointer to it is good only while the manager lives.
 */
#include "app/services/MotionManager.h"
#include "tests/services/FakeHeadphoneMotionService.h"
#include "tests/services/SampleCollector.h"
#include "tests/support/LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using test::FakeHeadphoneMotionService;
using test::reading;
using test::SampleCollector;
using test::settle;

class MotionManagerTest : public ::testing::Test {
protected:
    // The fields below are copied into the fake here, so a test must set them before this call;
    // later changes go through fake directly. The raw pointer is taken before the move, since the
    // unique_ptr is null afterwards.
    void makeManager()
    {
        auto service = std::make_unique<FakeHeadphoneMotionService>();
        service->authorization = authorization;
        service->deviceMotionAvailable = deviceMotionAvailable;
        service->sourceOrigin = origin;
        fake = service.get();
        manager = std::make_unique<MotionManager>(std::move(service));
    }

    MotionAuthorization authorization = MotionAuthorization::authorized;
    bool deviceMotionAvailable = true;
    HeadMotionOrigin origin;
    FakeHeadphoneMotionService* fake = nullptr;
    std::unique_ptr<MotionManager> manager;
};

TEST_F(MotionManagerTest, ClaimsAreCounted)
{
    makeManager();
    QSignalSpy running(manager.get(), &MotionProviding::isRunningChanged);

    ASSERT_TRUE(manager->start());
    ASSERT_TRUE(manager->start());
    // Two claims minus one release leaves one, so the source keeps running and isRunningChanged
    // has fired just once.
    manager->stop();
    EXPECT_TRUE(manager->isRunning());
    EXPECT_TRUE(fake->isUpdating());
    EXPECT_EQ(running.count(), 1);

    fake->push({reading(0.1, 1.0)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->latestSample().has_value(); }, 5000));
    manager->stop();
    EXPECT_FALSE(manager->isRunning());
    EXPECT_FALSE(fake->isUpdating());
    // The last release also clears the sample, so no stale reading outlives the motion it came
    // from, and availability falls back to noDevice.
    EXPECT_FALSE(manager->latestSample().has_value());
    EXPECT_EQ(manager->availability(), MotionAvailability::noDevice);
    EXPECT_EQ(running.count(), 2);

    // Unpaired releases cannot drive the count below zero: the next claim starts motion again.
    manager->stop();
    // The extra stop did not reach the source: one start and one stop so far.
    EXPECT_EQ(fake->stopCalls, 1);
    ASSERT_TRUE(manager->start());
    EXPECT_TRUE(fake->isUpdating());
    EXPECT_EQ(fake->startCalls, 2);
}

struct RefusalCase {
    const char* name;
    MotionAuthorization authorization;
    bool deviceMotionAvailable;
    MotionAvailability expected;
    // What the refused start logs: its cause, in the source's own terms.
    const char* log;
    // Last and defaulted, so rows whose message does not depend on the source's origin can leave
    // it out.
    HeadMotionOrigin origin = {};
};

class MotionManagerRefusalTest : public MotionManagerTest, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(MotionManagerRefusalTest, RefusedStartTakesNoClaim)
{
    authorization = GetParam().authorization;
    deviceMotionAvailable = GetParam().deviceMotionAvailable;
    origin = GetParam().origin;
    makeManager();
    EXPECT_EQ(manager->availability(), GetParam().expected);

    // Capturing begins after the manager is built, so the single expected line has to come from
    // start.
    const test::LogCapture log;
    EXPECT_FALSE(manager->start());
    EXPECT_EQ(manager->availability(), GetParam().expected);
    EXPECT_FALSE(manager->isRunning());
    EXPECT_EQ(log.messagesIn("global.orrowin.stelvane.mac.motion", QtInfoMsg),
        QStringList{QString::fromUtf8(GetParam().log)});

    // Permission arrives; the refused claim was never counted, so one stop ends the new claim.
    fake->authorization = MotionAuthorization::authorized;
    fake->deviceMotionAvailable = true;
    manager->stop();
    EXPECT_EQ(fake->stopCalls, 0);
    ASSERT_TRUE(manager->start());
    manager->stop();
    EXPECT_FALSE(manager->isRunning());
}

const char* const refusedAccess = "Motion access is refused";

// Refused access outranks missing motion: deniedWithoutDevice has both and still reports
// permissionDenied. An undetermined permission is no refusal, so notDeterminedNoMotion reports
// unsupported. The unsupported messages differ by origin alone. The lambda turns each row's name
// into the test's suffix, which GoogleTest requires to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Refusals, MotionManagerRefusalTest,
    ::testing::Values(
        RefusalCase{"denied", MotionAuthorization::denied, true, MotionAvailability::permissionDenied, refusedAccess},
        RefusalCase{
            "restricted", MotionAuthorization::restricted, true, MotionAvailability::permissionDenied, refusedAccess},
        RefusalCase{"deniedWithoutDevice", MotionAuthorization::denied, false, MotionAvailability::permissionDenied,
            refusedAccess},
        RefusalCase{"noMotionHere", MotionAuthorization::authorized, false, MotionAvailability::unsupported,
            "Motion can't start: this machine has no head-motion source"},
        RefusalCase{"notDeterminedNoMotion", MotionAuthorization::notDetermined, false, MotionAvailability::unsupported,
            "Motion can't start: this machine has no head-motion source"},
        RefusalCase{"trackerPortBusy", MotionAuthorization::authorized, false, MotionAvailability::unsupported,
            "Motion can't start: the head-tracker port 127.0.0.1:4242 is in use", HeadMotionOrigin::tracker(4242)},
        RefusalCase{"recordingUnreadable", MotionAuthorization::authorized, false, MotionAvailability::unsupported,
            "Motion can't start: the recording desk.txt can't be read",
            HeadMotionOrigin::recording(QStringLiteral("desk.txt"))}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

TEST_F(MotionManagerTest, AvailabilityFollowsSamplesAndHeadset)
{
    makeManager();
    QSignalSpy availability(manager.get(), &MotionProviding::availabilityChanged);
    ASSERT_TRUE(manager->start());
    EXPECT_EQ(manager->availability(), MotionAvailability::noDevice);

    fake->connectHeadset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->availability() == MotionAvailability::available; }, 5000));
    fake->disconnectHeadset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->availability() == MotionAvailability::noDevice; }, 5000));

    // No connect call precedes this reading; the sample alone is proof enough of a headset to make
    // motion available.
    fake->push({reading(0.1, 1.0)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->latestSample().has_value(); }, 5000));
    EXPECT_EQ(manager->availability(), MotionAvailability::available);

    // A disconnect while running leaves updates on; the next sample brings motion back.
    fake->disconnectHeadset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->latestSample().has_value(); }, 5000));
    EXPECT_EQ(manager->availability(), MotionAvailability::noDevice);
    EXPECT_TRUE(manager->isRunning());
    EXPECT_TRUE(fake->isUpdating());
    fake->push({reading(0.2, 1.1)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->latestSample().has_value(); }, 5000));
    EXPECT_EQ(manager->availability(), MotionAvailability::available);

    manager->refreshAvailability();
    EXPECT_EQ(manager->availability(), MotionAvailability::available);
    manager->stop();
    EXPECT_EQ(manager->availability(), MotionAvailability::noDevice);
    // The seventh and eighth changes happen here: the connect raises availability while idle, and
    // the refresh takes it back to noDevice.
    fake->connectHeadset();
    settle();
    manager->refreshAvailability();
    EXPECT_EQ(manager->availability(), MotionAvailability::noDevice);

    // available, noDevice, available, noDevice, available, noDevice, available, noDevice:
    // each a real change, and repeated samples add none.
    EXPECT_EQ(availability.count(), 8);
}

TEST_F(MotionManagerTest, ASourceThatBecomesUsableIsTakenUpWhileIdle)
{
    // Authorized but without motion, which is unsupported rather than noDevice; the source's later
    // report lifts it.
    deviceMotionAvailable = false;
    makeManager();
    EXPECT_EQ(manager->availability(), MotionAvailability::unsupported);
    // Asking again has the source try again; what it finds comes later.
    manager->refreshAvailability();
    EXPECT_EQ(fake->retries, 1);
    EXPECT_EQ(manager->availability(), MotionAvailability::unsupported);
    fake->changeAvailability(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->availability() == MotionAvailability::noDevice; }, 5000));

    // With the headset there, or motion running, a report of the source's state takes nothing
    // away, and a running source is not asked to try again.
    fake->connectHeadset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->availability() == MotionAvailability::available; }, 5000));
    fake->changeAvailability(true);
    settle();
    EXPECT_EQ(manager->availability(), MotionAvailability::available);
    ASSERT_TRUE(manager->start());
    // While running, this refresh must not retry, so the count stays at the 1 from the idle
    // refresh above.
    manager->refreshAvailability();
    EXPECT_EQ(fake->retries, 1);
    manager->stop();
}

TEST_F(MotionManagerTest, SamplesCarryTheReadingWithPitchNegated)
{
    makeManager();
    SampleCollector consumer(manager->samples());
    ASSERT_TRUE(manager->start());
    QSignalSpy latest(manager.get(), &MotionProviding::latestSampleChanged);

    const DeviceMotion motion = reading(0.2, 42.5);
    // An error from the source is dropped; delivery goes on.
    fake->push({motion, std::nullopt, motion});
    ASSERT_TRUE(consumer.waitFor(2));

    // reading(0.2, 42.5) comes out with pitch -0.2 and its timestamp still 42.5.
    const PitchSample expected{.pitch = -0.2,
        .yaw = 0.1,
        .roll = -0.05,
        .gravityX = 0.01,
        .gravityY = 0.2,
        .gravityZ = -0.98,
        .timestamp = 42.5};
    EXPECT_EQ(consumer.samples[0], expected);
    EXPECT_EQ(consumer.samples[1], expected);
    // Lets anything still queued arrive before the signals are counted, or an extra one would be
    // missed.
    settle();
    EXPECT_EQ(manager->latestSample(), expected);
    EXPECT_EQ(latest.count(), 1) << "an equal sample is no change";
}

TEST_F(MotionManagerTest, StreamsSeeOnlySamplesAfterTheyOpen)
{
    makeManager();
    SampleCollector first(manager->samples());
    SampleCollector second(manager->samples());
    SampleCollector third(manager->samples());

    // Opened while stopped: open and empty until motion starts.
    fake->push({reading(0.0, 0.5)});
    settle();
    EXPECT_TRUE(first.samples.empty());

    ASSERT_TRUE(manager->start());
    fake->push({reading(0.1, 1.0), reading(0.2, 2.0), reading(0.3, 3.0)});
    ASSERT_TRUE(first.waitFor(3));
    ASSERT_TRUE(second.waitFor(3));
    ASSERT_TRUE(third.waitFor(3));
    EXPECT_EQ(second.samples, first.samples);
    EXPECT_EQ(third.samples, first.samples);
    EXPECT_DOUBLE_EQ(first.samples[2].timestamp, 3.0);

    // Opened after three samples, this stream must not replay them: its first is the one at 4.0.
    // Dropping second at the same point shows that the remaining streams are not disturbed.
    SampleCollector late(manager->samples());
    second.drop();
    fake->push({reading(0.4, 4.0)});
    ASSERT_TRUE(late.waitFor(1));
    EXPECT_DOUBLE_EQ(late.samples[0].timestamp, 4.0);
    ASSERT_TRUE(first.waitFor(4));
    ASSERT_TRUE(third.waitFor(4));

    // Stopping leaves the streams open; they pick up again at the next start.
    manager->stop();
    fake->push({reading(0.5, 5.0)});
    ASSERT_TRUE(manager->start());
    fake->push({reading(0.6, 6.0)});
    // The fifth sample is 6.0, not 5.0: what was pushed while stopped is lost, not kept for the
    // next start.
    ASSERT_TRUE(first.waitFor(5));
    EXPECT_DOUBLE_EQ(first.samples[4].timestamp, 6.0);
}

TEST_F(MotionManagerTest, DestroyedWhileReadingsAndCallsAreQueued)
{
    makeManager();
    SampleCollector consumer(manager->samples());
    ASSERT_TRUE(manager->start());
    fake->push({reading(0.1, 1.0)});
    fake->disconnectHeadset();
    // Neither the reading nor the disconnect has been given time on the event loop yet, so both
    // may still be pending when the manager goes. The fake goes with it, so it must not be touched
    // from here on.
    manager.reset();
    // The stream outlives the manager and still gets what was handed over.
    ASSERT_TRUE(consumer.waitFor(1));
    // Gives calls queued for the destroyed manager a chance to run; they must find nothing to act
    // on.
    settle();
}

} // namespace
} // namespace stelvane

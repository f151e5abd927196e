/*
 * Replaces motion, audio, notifications and the calibrating session with objects a test can steer
 * and inspect. State is held in public members: a test sets some of them to choose the answers,
 * and reads counters and recorded calls afterwards. Callbacks run inside the call that triggers
 * them, except an authorization request, which waits for the test. Motion samples take the longer
 * path through the fan-out and the event queue.
 */
#pragma once

#include "app/engine/SessionCalibrating.h"
#include "app/services/AudioFeedbackProviding.h"
#include "app/services/MotionProviding.h"
#include "app/services/NotificationProviding.h"
#include "app/services/SampleFanout.h"
#include "app/services/SampleStream.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace stelvane::test {

// Motion whose claims are counted and whose samples go through a real fan-out, so a dropped
// stream really leaves it.
class FakeMotion final : public MotionProviding {
public:
    // The origin can be given here or changed later through motionOrigin.
    explicit FakeMotion(HeadMotionOrigin origin = {})
        : motionOrigin(std::move(origin))
    {
    }

    MotionAvailability availability() const override { return currentAvailability; }
    std::optional<PitchSample> latestSample() const override { return latest; }
    // Claims are counted, so after two starts and one stop the motion still runs.
    bool isRunning() const override { return claims > 0; }
    bool isDeviceConnected() const override { return deviceConnected; }
    HeadMotionOrigin origin() const override { return motionOrigin; }
    bool start() override
    {
        // A refused start takes no claim, so the caller has nothing to give back with stop().
        if (!startAllowed) {
            return false;
        }
        ++claims;
        return true;
    }
    void stop() override
    {
        // Counted even when no claim is held, which lets a test notice surplus stops; the claims
        // themselves do not go below zero.
        ++stopCalls;
        if (claims > 0) {
            --claims;
        }
    }
    // The caller owns the stream, while the fan-out is given its continuation to feed it. Streams
    // can be opened without a claim, since start() is not checked here.
    std::unique_ptr<SampleStream> samples() override
    {
        auto stream = std::make_unique<SampleStream>();
        fanout->add(stream->continuation());
        return stream;
    }
    void refreshAvailability() override { ++refreshCalls; }

    // Hands the sample to every open stream and lets it reach the main-thread consumers.
    void deliver(const PitchSample& sample)
    {
        // Yielding comes first, then the events posted to the calling thread are sent at once, so
        // a test need not spin an event loop before checking the result. The member latest is left
        // alone; a test that relies on latestSample() sets it separately.
        fanout->yield(sample);
        QCoreApplication::sendPostedEvents();
    }
    std::size_t openStreams() const { return fanout->streamCount(); }

    MotionAvailability currentAvailability = MotionAvailability::available;
    std::optional<PitchSample> latest;
    bool deviceConnected = false;
    HeadMotionOrigin motionOrigin;
    bool startAllowed = true;
    int refreshCalls = 0;
    int claims = 0;
    int stopCalls = 0;
    std::shared_ptr<SampleFanout> fanout = std::make_shared<SampleFanout>();
};

// Plays nothing and keeps the cues in call order, so a test can check the sound, volume and
// ducking of each. A stop is counted but leaves the recorded cues in place.
class FakeAudio final : public AudioFeedbackProviding {
public:
    struct Cue {
        BeepSound sound = BeepSound::subtle;
        double volume = 0.0;
        bool ducking = false;
    };

    void prepareEngine() override { ++prepareCalls; }
    void play(BeepSound sound, double volume, bool ducking) override { cues.push_back({sound, volume, ducking}); }
    void stop() override { ++stopCalls; }

    std::vector<Cue> cues;
    int prepareCalls = 0;
    int stopCalls = 0;
};

// Records the reminders the engine posts and lets the test decide what the desktop answers. Calls
// with an empty body are accepted without a trace.
class FakeNotifications final : public NotificationProviding {
public:
    struct PostureReminder {
        std::optional<double> goodRatio;
        double poorStreakSeconds = 0.0;
    };
    struct BreakReminder {
        int promptCount = 0;
        double monitoredSeconds = 0.0;
    };
    struct StreakReminder {
        std::optional<Date> date;
        int streakDays = 0;
        // Compares date and streak length together, so a test can match whole recorded calls.
        friend bool operator==(const StreakReminder&, const StreakReminder&) = default;
    };

    NotificationAuthorization authorizationStatus() const override { return status; }
    // The desktop's answer changes.
    void changeStatus(NotificationAuthorization to)
    {
        // Stored before the signal goes out, so a slot that asks for the status reads the new one.
        status = to;
        Q_EMIT authorizationStatusChanged();
    }
    // Completes before it returns and leaves the status as it is; a test that wants a different
    // answer sets status beforehand. An empty callback is allowed.
    void refreshAuthorization(std::function<void()> done) override
    {
        ++refreshes;
        if (done) {
            done();
        }
    }
    // Held until the test answers with answerAuthorization.
    void requestAuthorization(std::function<void(bool)> done) override
    {
        ++authorizationRequests;
        // One request is held at a time: a second one replaces the first, whose callback is then
        // not run.
        pendingAuthorization = std::move(done);
    }
    void answerAuthorization(bool granted)
    {
        // The callback is moved out and the member cleared before the call, so a callback that
        // makes a new request does not have it wiped afterwards. The answer does not touch status,
        // and with nothing pending it does nothing.
        auto done = std::move(pendingAuthorization);
        pendingAuthorization = nullptr;
        if (done) {
            done(granted);
        }
    }
    void installDelegate(std::function<void(const QUuid&)>, std::function<void()>) override { }
    void scheduleDailyReminder(int, int) override { }
    void cancelDailyReminder() override { }
    void scheduleStreakReminder(std::optional<Date> date, int streakDays) override
    {
        streakReminders.push_back({date, streakDays});
    }
    void postPostureReminder(std::optional<double> goodRatio, double poorStreakSeconds) override
    {
        postureReminders.push_back({goodRatio, poorStreakSeconds});
    }
    void postBreakReminder(int breakPromptCount, double monitoredSeconds) override
    {
        breakReminders.push_back({breakPromptCount, monitoredSeconds});
    }
    void postHeadphonesDisconnected() override { ++disconnectNotices; }
    void postSessionSummary(const PostureSession&) override { }
    void postUpdateInstallFailed(const QString&) override { }
    void openNotificationSettings() override { ++settingsOpened; }

    NotificationAuthorization status = NotificationAuthorization::authorized;
    int refreshes = 0;
    int settingsOpened = 0;
    std::vector<PostureReminder> postureReminders;
    std::vector<BreakReminder> breakReminders;
    // Every call, in order; a call without a date withdraws the pending reminder.
    std::vector<StreakReminder> streakReminders;
    int disconnectNotices = 0;
    int authorizationRequests = 0;
    std::function<void(bool)> pendingAuthorization;
};

// The session manager as far as calibration uses it, with a journal of the calls in order.
class FakeCalibratingSession final : public QObject, public SessionCalibrating {
public:
    bool isCalibrating() const override { return calibrating; }
    // Journals each call, even one that repeats the current value, so the journal shows what was
    // asked and not just what changed.
    void setIsCalibrating(bool value) override
    {
        calibrating = value;
        journal.append(value ? QStringLiteral("calibrating") : QStringLiteral("notCalibrating"));
    }
    void stopAutoStartProbe() override { journal.append(QStringLiteral("stopProbe")); }
    void updateConnectionState() override { journal.append(QStringLiteral("updateState")); }
    // Counted apart from the journal, so reloads do not show up in the recorded order.
    void reloadDetector() override { ++reloads; }
    bool headphonesConnected() const override { return connected; }
    void observeHeadphones(QObject* context, std::function<void()> changed) override
    {
        // Borrows QObject's own objectNameChanged as the change signal, so the class needs no
        // signal of its own. Qt drops the connection when the context object is destroyed.
        QObject::connect(this, &QObject::objectNameChanged, context, std::move(changed));
    }
    void setConnected(bool value)
    {
        // Set before the name, because observers run inside setObjectName and may ask
        // headphonesConnected(). Qt signals a name only when it differs: repeating a value is
        // silent, but a first false still notifies, as the name goes from empty to "off".
        connected = value;
        setObjectName(value ? QStringLiteral("on") : QStringLiteral("off"));
    }

    bool calibrating = false;
    bool connected = false;
    int reloads = 0;
    QStringList journal;
};

} // namespace stelvane::test

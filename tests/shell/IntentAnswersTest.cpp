/*
 * Checks the sentence, the refusal flag and the engine calls that each spoken or typed intent
 * produces. A fake session engine holds plain flags that a row sets, then the matching function in
 * intent_answers reads them, perhaps calls the engine, and answers. The fake counts its calls,
 * which separates an intent turned down beforehand from one that was tried and failed. The daily
 * score needs no engine: it is worked out from an optional summary of the day.
 */
#include "app/shell/IntentAnswers.h"
#include "app/engine/SessionIntentControlling.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>

namespace stelvane {
namespace {

// A session engine that answers as the real one does: a start takes when motion flows, a break
// begins only when the session is not paused already.
class FakeIntentSession final : public SessionIntentControlling {
public:
    bool isMonitoring() const override { return monitoring; }
    bool isOnBreak() const override { return onBreak; }
    bool headphonesConnected() const override { return headset; }
    HeadMotionOrigin motionOrigin() const override { return origin; }
    MotionAvailability motionAvailability() const override { return availability; }
    const SettingsStore& settingsStore() const override { return store; }

    void startMonitoring() override
    {
        // Counted even when no motion flows, so a start that was tried and did not take still
        // shows as one call.
        ++starts;
        // The start has no return value, so the caller learns whether it took by reading
        // isMonitoring() afterwards.
        monitoring = motionFlows;
    }
    void stopMonitoring() override
    {
        ++stops;
        monitoring = false;
        onBreak = false;
    }
    void startBreak() override
    {
        ++breaks;
        // Reads paused before the next line sets it. In the other order onBreak would come out
        // false on every call, and no break could begin.
        onBreak = !paused;
        paused = true;
    }

    MemoryDefaults defaults;
    // Built from defaults, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    SettingsStore store{defaults};
    bool monitoring = false;
    bool onBreak = false;
    bool paused = false;
    bool headset = true;
    HeadMotionOrigin origin;
    // With this value a missing tracker is answered with how to start one. The rows that set
    // unsupported get the busy port or the unreadable recording instead.
    MotionAvailability availability = MotionAvailability::noDevice;
    bool motionFlows = true;
    int starts = 0;
    int stops = 0;
    int breaks = 0;
};

// Starts from default settings, so a field the callback leaves alone stays uncalibrated.
AppSettings calibratedWith(std::function<void(AppSettings&)> calibration)
{
    AppSettings settings;
    calibration(settings);
    return settings;
}

TEST(IntentAnswersTest, EachSessionIntentAnswersItsSentenceAndRefusalAndRunsOnlyWhatApplies)
{
    enum class Intent { start, stop, takeBreak };
    // Counts left out of a row's braces are zero, so {} demands that the engine was not asked to
    // do anything.
    struct Calls {
        int starts = 0;
        int stops = 0;
        int breaks = 0;
    };
    struct Row {
        const char* name;
        Intent intent;
        // Runs after the loop has stored a full calibration, so a row can replace or clear it.
        std::function<void(FakeIntentSession&)> arrange;
        QString answer;
        Calls calls;
        bool monitoringAfter;
        // `stelvane --intent` exits 1 for these.
        bool refused = false;
    };
    const auto running = [](FakeIntentSession& s) { s.monitoring = true; };
    // The rows follow the order in which a start can fail: already running, no calibration, no
    // source of motion, and last a start that was tried but did not take. The first three leave
    // the start count at zero. Already monitoring is the one of these that is not a refusal.
    const Row rows[] = {
        {"start while monitoring changes nothing", Intent::start, running,
            QStringLiteral("Stelvane is already monitoring your posture."), {}, true},
        {"start without any calibration", Intent::start, [](FakeIntentSession& s) { s.store.setSettings({}); },
            QStringLiteral("Open Stelvane and calibrate your posture first."), {}, false, true},
        {"start with only a baseline pitch counts as calibrated", Intent::start,
            [](FakeIntentSession& s) {
                // setSettings replaces the whole value, so both gravity vectors from the loop are
                // gone and the baseline pitch alone has to count as a calibration.
                s.store.setSettings(calibratedWith([](AppSettings& a) { a.baselinePitch = 0.1; }));
            },
            QStringLiteral("Posture monitoring started."), {.starts = 1}, true},
        {"start without a headset", Intent::start, [](FakeIntentSession& s) { s.headset = false; },
            QStringLiteral("Connect your head-tracking headset to this computer first \u2014 posture monitoring "
                           "needs head motion from your headset."),
            {}, false, true},
        {"start with a headset that sends no motion", Intent::start,
            [](FakeIntentSession& s) { s.motionFlows = false; },
            QStringLiteral("Stelvane couldn't start: your headset isn't sending head motion yet."), {.starts = 1},
            false, true},
        {"start before a head tracker sends", Intent::start,
            [](FakeIntentSession& s) {
                // With no headset either, the sentence has to be chosen by the origin, and its
                // port must be the one given here.
                s.headset = false;
                s.origin = HeadMotionOrigin::tracker(5151);
            },
            QStringLiteral("Start a head tracker that sends \u201CUDP over network\u201D poses to 127.0.0.1:5151, or "
                           "replay a recording with --motion-replay."),
            {}, false, true},
        {"start while another program holds the tracker's port", Intent::start,
            [](FakeIntentSession& s) {
                s.headset = false;
                s.origin = HeadMotionOrigin::tracker(5151);
                // The one difference from the row before, and it alone turns the advice to start a
                // tracker into the report of a port in use.
                s.availability = MotionAvailability::unsupported;
            },
            QStringLiteral("Can't listen for a head tracker on 127.0.0.1:5151. Is another program using the port?"), {},
            false, true},
        {"start with a recording that can't be read", Intent::start,
            [](FakeIntentSession& s) {
                s.headset = false;
                s.origin = HeadMotionOrigin::recording(QStringLiteral("desk.txt"));
                // Same availability as the busy port, so here the origin picks the sentence.
                s.availability = MotionAvailability::unsupported;
            },
            QStringLiteral("The recording desk.txt can't be read."), {}, false, true},
        {"start with a tracker that sends no motion", Intent::start,
            [](FakeIntentSession& s) {
                // The headset flag stays true, which lets the start be tried. It is counted once,
                // monitoring stays false, and the refusal names the tracker and not the headset.
                s.origin = HeadMotionOrigin::tracker(5151);
                s.motionFlows = false;
            },
            QStringLiteral(
                "Stelvane couldn't start: the head tracker on 127.0.0.1:5151 isn't sending head motion yet."),
            {.starts = 1}, false, true},
        {"stop a running session", Intent::stop, running, QStringLiteral("Posture monitoring stopped."), {.stops = 1},
            false},
        {"stop when nothing runs still asks to stop", Intent::stop, [](FakeIntentSession&) {},
            QStringLiteral("No posture session was running."), {.stops = 1}, false},
        {"break when nothing runs", Intent::takeBreak, [](FakeIntentSession&) {},
            QStringLiteral("No posture session is running, so there's nothing to pause."), {}, false, true},
        {"break during a break", Intent::takeBreak,
            [](FakeIntentSession& s) {
                // The state that startBreak() leaves behind in a running session. The answer must
                // come from isOnBreak() without a second call, so the break count stays zero.
                s.monitoring = true;
                s.onBreak = true;
                s.paused = true;
            },
            QStringLiteral("You're already on a break. Click Done in the tray when you're back."), {}, true},
        {"break while a snooze or the screen lock holds the session", Intent::takeBreak,
            [](FakeIntentSession& s) {
                s.monitoring = true;
                // Paused but not on a break, so the fake's startBreak() leaves onBreak false. The
                // intent reads that after its one call and picks the milder sentence, which is not
                // a refusal.
                s.paused = true;
            },
            QStringLiteral("Monitoring is already paused, so enjoy the break."), {.breaks = 1}, true},
        {"break in a running session", Intent::takeBreak, running,
            QStringLiteral("Break started. Monitoring is paused \u2014 try the stretch in the tray, then click Done."),
            {.breaks = 1}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new fake for each row, so the counts start at zero and no flag carries over.
        FakeIntentSession session;
        session.store.setSettings(calibratedWith([](AppSettings& a) {
            a.uprightGravity = QList<double>{0.0, -1.0, 0.0};
            a.reclinedGravity = QList<double>{0.0, -0.9, 0.3};
        }));
        row.arrange(session);
        IntentAnswer answer;
        switch (row.intent) {
        case Intent::start:
            answer = intent_answers::startMonitoring(session);
            break;
        case Intent::stop:
            answer = intent_answers::stopMonitoring(session);
            break;
        case Intent::takeBreak:
            answer = intent_answers::takeBreak(session);
            break;
        }
        // The sentence and the flag are checked apart from the calls, since a right sentence could
        // still hide an engine call too many.
        EXPECT_EQ(answer.sentence, row.answer);
        EXPECT_EQ(answer.refused, row.refused);
        EXPECT_EQ(session.starts, row.calls.starts);
        EXPECT_EQ(session.stops, row.calls.stops);
        EXPECT_EQ(session.breaks, row.calls.breaks);
        EXPECT_EQ(session.monitoring, row.monitoringAfter);
    }
}

TEST(IntentAnswersTest, TodaysScoreIsTheDayScoreOrTheNoScoreSentence)
{
    struct Row {
        const char* name;
        std::optional<DailyPostureSummary> today;
        QString answer;
    };
    // The good time comes first and the monitored time second, both in the same unit, as the score
    // is their ratio.
    const auto day = [](double good, double total) {
        return std::optional(DailyPostureSummary{
            .day = Date(), .sessionCount = 1, .totalMonitoredTime = total, .goodPostureTime = good});
    };
    // The score is good time over monitored time as a whole percentage. 820 of 1000 gives 82. 1 of
    // 8 is 12.5 and must become 13, where rounding halves to even would give 12. 0 of 0 cannot be
    // divided and counts as 100, and 1500 of 1000 would be 150 but is capped.
    const Row rows[] = {
        {"no session today", std::nullopt,
            QStringLiteral("No score yet today. Start a session and it'll appear here.")},
        {"82 percent good", day(820.0, 1000.0), QStringLiteral("Today's posture score is 82%.")},
        {"a half rounds away from zero", day(1.0, 8.0), QStringLiteral("Today's posture score is 13%.")},
        {"no monitored time", day(0.0, 0.0), QStringLiteral("Today's posture score is 100%.")},
        {"more good time than monitored is held at 100", day(1500.0, 1000.0),
            QStringLiteral("Today's posture score is 100%.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(intent_answers::todayScore(row.today), row.answer);
    }
}

} // namespace
} // namespace stelvane

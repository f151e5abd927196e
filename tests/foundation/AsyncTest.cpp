/*
 * Runs coroutine flows on a virtual scheduler and checks when each step happens, how results pass
 * between nested flows, and how a flow ends by cancelling or with its scope. A flow is spawned
 * into a scope, first runs when the scheduler does, and then waits on a sleep or on a reply the
 * test gives by hand. The scheduler and the pending reply are declared before the scope, so they
 * outlive the flows that refer to them.
 */
#include "app/foundation/Async.h"
#include "app/foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

using namespace stelvane;
using namespace std::chrono_literals;

namespace {

// A callback-style operation whose reply the test gives when it wants.
struct PendingReply {
    std::function<void(int)> reply;

    ReplyAwaiter<int> ask()
    {
        // Awaiting the result stores the flow's continuation in `reply`, which therefore stays
        // empty until the flow gets here. The lambda holds `this`, so the object must not move or
        // die while a flow waits.
        return ReplyAwaiter<int>([this](std::function<void(int)> answer) { reply = std::move(answer); });
    }
};

// Sets the flag when the flow's frame is destroyed, however it ends.
struct FrameGuard {
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

Async<int> doubled(Scheduler& scheduler, PendingReply& pending)
{
    co_await sleepFor(scheduler, 1s);
    const int answer = co_await pending.ask();
    co_return answer * 2;
}

} // namespace

TEST(Async, AFlowRunsStepByStepOnTheSchedulerAndNestedFlowsGiveTheirResult)
{
    VirtualScheduler scheduler;
    PendingReply pending;
    QStringList steps;
    FlowScope scope(scheduler);
    // The lambda captures nothing on purpose: captures would live in the temporary closure, which
    // is gone before the flow first runs. Reference parameters are kept in the coroutine's frame
    // instead.
    scope.spawn([](Scheduler& s, PendingReply& p, QStringList& log) -> Async<> {
        log.append(QStringLiteral("started"));
        const int value = co_await doubled(s, p);
        log.append(QStringLiteral("got %1").arg(value));
    }(scheduler, pending, steps));

    EXPECT_TRUE(steps.isEmpty()) << "never inside spawn";
    scheduler.runDue();
    EXPECT_EQ(steps, QStringList{QStringLiteral("started")});
    scheduler.advance(999ms);
    EXPECT_FALSE(pending.reply) << "still asleep";
    scheduler.advance(1ms);
    ASSERT_TRUE(pending.reply);
    // Replying resumes the flow within this very call, so 21 comes back doubled as 42 without
    // another scheduler run.
    pending.reply(21);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("started"), QStringLiteral("got 42")}));
    pending.reply(5); // a second reply is dropped
    EXPECT_EQ(steps.size(), 2);
}

TEST(Async, CancellingEndsASleepAtTheNextTurnAndTheFlowSeesIt)
{
    VirtualScheduler scheduler;
    QStringList steps;
    FlowScope scope(scheduler);
    FlowHandle flow = scope.spawn([](Scheduler& s, QStringList& log) -> Async<> {
        const auto state = co_await currentFlow();
        co_await sleepFor(s, 1h);
        log.append(state->cancelled ? QStringLiteral("woke cancelled") : QStringLiteral("woke"));
        co_await sleepFor(s, 1h); // a cancelled flow does not sleep
        log.append(QStringLiteral("done"));
    }(scheduler, steps));
    scheduler.runDue();

    flow.cancel();
    EXPECT_TRUE(steps.isEmpty()) << "not inside cancel()";
    scheduler.runDue();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("woke cancelled"), QStringLiteral("done")}));
    // Virtual time has not moved, so neither one-hour sleep was waited out.
    EXPECT_EQ(scheduler.continuousNow(), 0ns);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(Async, DestroyingTheScopeDestroysItsFlowsWhereTheyStand)
{
    auto scheduler = std::make_unique<VirtualScheduler>();
    PendingReply pending;
    bool destroyed = false;
    bool resumed = false;
    {
        // The inner block ends the scope while the flow still waits for its reply. The guard lives
        // in the flow's frame, so its destructor shows that the frame itself was freed.
        FlowScope scope(*scheduler);
        scope.spawn([](PendingReply& p, bool& gone, bool& after) -> Async<> {
            const FrameGuard guard{&gone};
            co_await p.ask();
            after = true;
        }(pending, destroyed, resumed));
        scheduler->runDue();
        ASSERT_TRUE(pending.reply);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
    pending.reply(1); // the reply of a flow that is gone is dropped
    EXPECT_FALSE(resumed);
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

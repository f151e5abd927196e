/*
 * Checks when a break prompt falls due, using plain numbers of seconds instead of a clock. One
 * test covers the range of the interval. The other replays scripted sessions from a table:
 * warnings and dismissals change the policy's state, and each sample asks whether a prompt is due
 * and compares the answer with the script.
 */
#include "app/engine/BreakPromptPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stelvane {
namespace {

TEST(BreakPromptPolicy, IntervalIsClampedToFifteenToNinetyMinutes)
{
    const struct {
        qint64 minutes;
        double seconds;
    } rows[] = {{-3, 900}, {5, 900}, {15, 900}, {30, 1800}, {90, 5400}, {120, 5400}};
    // Minutes below 15 give 900 s and minutes above 90 give 5400 s, negatives included. Both
    // bounds also appear as inputs of their own, to show that they pass unchanged.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.minutes);
        EXPECT_EQ(BreakPromptPolicy::intervalSeconds(row.minutes), row.seconds);
    }
}

// One event of a session: a warning, a judged sample (expecting a prompt or not), or a
// dismissed prompt with the last accounted sample.
struct Step {
    // The enumerators double as the first value of each step in the table below, so the member
    // order kind, t, prompt matters.
    enum Kind { warning, sample, dismiss } kind;
    // Seconds on the session's time line. In a dismiss step a negative value means that no sample
    // has been accounted yet.
    double t;
    // Read for sample steps alone; the other kinds leave it at false.
    bool prompt = false;
};

struct Sequence {
    const char* name;
    qint64 intervalMinutes;
    std::vector<Step> steps;
};

TEST(BreakPromptPolicy, PromptsAfterTheIntervalOrFourWarningsInFiveMinutes)
{
    using enum Step::Kind;
    // The warning cases use 90 minutes, so the 5400 s interval cannot cause their prompts. The
    // window includes its edge: at 400 a warning from 100 is exactly 300 s old and makes four,
    // while at 400.5 it has dropped out and three remain.
    const Sequence sequences[] = {
        {"interval from the first judged sample", 30,
            {{sample, 1000}, {sample, 2799}, {sample, 2800, true}, {sample, 2801}, {sample, 4600, true}}},
        {"four warnings prompt at the sample that brings the fourth", 90,
            {{sample, 0}, {warning, 10}, {warning, 20}, {warning, 30}, {sample, 31}, {warning, 40},
                {sample, 40, true}}},
        {"three warnings do not", 90, {{sample, 0}, {warning, 10}, {warning, 20}, {warning, 30}, {sample, 299}}},
        {"a warning 300 s old still counts", 90,
            {{sample, 0}, {warning, 100}, {warning, 200}, {warning, 300}, {warning, 400}, {sample, 400, true}}},
        {"one 300.5 s old does not", 90,
            {{sample, 0}, {warning, 100}, {warning, 200}, {warning, 300}, {warning, 400.5}, {sample, 400.5}}},
        {"the warnings behind a prompt cannot cause the next", 90,
            {{sample, 0}, {warning, 1}, {warning, 2}, {warning, 3}, {warning, 4}, {sample, 4, true}, {warning, 5},
                {sample, 5}}},
        {"a prompt restarts the interval", 15,
            {{sample, 0}, {sample, 900, true}, {sample, 1799}, {sample, 1800, true}}},
        {"dismissing restarts from the last accounted sample", 15,
            {{sample, 0}, {warning, 1}, {warning, 2}, {warning, 3}, {dismiss, 500}, {warning, 600}, {sample, 1399},
                {sample, 1400, true}}},
        {"dismissing without a sample starts at the next one", 15,
            {{sample, 0}, {dismiss, -1}, {sample, 700}, {sample, 1599}, {sample, 1600, true}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A new policy for each sequence keeps warnings and interval starts from leaking into the
        // next one.
        BreakPromptPolicy policy;
        for (const Step& step : sequence.steps) {
            SCOPED_TRACE("t=" + std::to_string(step.t));
            switch (step.kind) {
            case warning:
                policy.noteWarning(step.t);
                break;
            case sample:
                // Asking also moves the policy on: after the prompt at 2800 the sample at 2801
                // expects none, and the next is due 1800 s later at 4600.
                EXPECT_EQ(policy.promptDue(step.t, sequence.intervalMinutes), step.prompt);
                break;
            case dismiss:
                // After the dismissal at 500 with a 15-minute interval, 1399 is one second early
                // and 1400 prompts. Without a time the count begins at the next sample, so 700
                // leads to 1600.
                policy.restart(step.t < 0 ? std::nullopt : std::optional(step.t));
                EXPECT_EQ(policy.recentWarnings(), 0u);
                break;
            }
        }
    }
}

} // namespace
} // namespace stelvane

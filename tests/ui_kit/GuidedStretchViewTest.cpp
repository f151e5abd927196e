/*
 * Checks the guided stretch countdown at two levels: free functions that turn a stretch, its start
 * and the current time into a look, a tick delay and a layout, and the view that shows them. Time
 * left is worked out from the start and the current time, so a view can be built late or rebuilt
 * and still agree with the clock. The view tests advance a VirtualScheduler by hand and then read
 * the view's look, its accessible names or its pixels. The ring's arc eases separately from the
 * text, so a test settles it with finishTransition, or turns reduce motion on, before comparing an
 * exact fraction.
 */
#include "app/ui_kit/GuidedStretchView.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace stelvane;

namespace {

// Only the duration, the start and the instructions vary between tests. Leaving the instructions
// out gives one short line, while passing {} gives a stretch with none.
GuidedStretch stretchOf(qint64 duration, Date startedAt, QStringList instructions = {QStringLiteral("Breathe.")})
{
    return {.stretch = {QStringLiteral("test"), QStringLiteral("Shoulder rolls"), duration, std::move(instructions),
                QStringLiteral("figure.arms.open")},
        .startedAt = startedAt};
}

} // namespace

TEST(GuidedStretchLook, CountdownFromTheStart)
{
    // The row offsets are added to this start, so a negative offset is a time before the stretch
    // began.
    const Date start{1000};
    struct Row {
        const char* name;
        qint64 duration;
        double at; // seconds after the start
        const char* time;
        qreal fraction;
        bool complete;
    };
    // Seconds left are rounded up, and the fraction follows the rounded number. Part way, 60 -
    // 15.5 leaves 44.5, shown as 0:45 with a fraction of 45/60 = 0.75. The stretch is therefore
    // complete only when nothing is left, not during the last second. A duration of 0 counts as 1
    // second.
    const Row rows[] = {
        {"at the start", 60, 0, "1:00", 1, false},
        {"before the start", 60, -30, "1:00", 1, false},
        {"part way", 60, 15.5, "0:45", 0.75, false},
        {"the last second", 60, 59.9, "0:01", 1.0 / 60, false},
        {"time up", 60, 60, "0:00", 0, true},
        {"long past", 60, 1e12, "0:00", 0, true},
        {"duration 0", 0, 0, "0:01", 1, false},
        {"duration 0 a second later", 0, 1, "0:00", 0, true},
        {"duration 1", 1, 0, "0:01", 1, false},
        {"duration 1 a second later", 1, 1, "0:00", 0, true},
        {"65 seconds", 65, 0, "1:05", 1, false},
        {"600 seconds", 600, 0, "10:00", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GuidedStretchLook look = guidedStretchLook(stretchOf(row.duration, start), start.addingSeconds(row.at));
        EXPECT_EQ(look.timeText, QString::fromUtf8(row.time));
        EXPECT_DOUBLE_EQ(look.fraction, row.fraction);
        EXPECT_EQ(look.complete, row.complete);
    }
    // A start that is not a time leaves the full duration.
    const GuidedStretch unknown = stretchOf(45, Date{std::numeric_limits<double>::quiet_NaN()});
    // Arithmetic with NaN gives NaN, so the countdown needs a fallback before it can make text.
    EXPECT_EQ(guidedStretchLook(unknown, start).timeText, QStringLiteral("0:45"));
    // The spoken label uses the same rounded time as the text: 60 - 15 = 0:45.
    EXPECT_EQ(guidedStretchRingLabel(stretchOf(60, start), start.addingSeconds(15)),
        QStringLiteral("Shoulder rolls, 0:45 remaining"));
}

TEST(GuidedStretchLook, TicksFallOnWholeSecondsFromTheStart)
{
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    const Date start{1000};
    // Exactly on a second the wait is a full second, not zero, which would fire again at once.
    EXPECT_EQ(guidedStretchTickDelay(start, start), std::chrono::seconds(1));
    EXPECT_EQ(guidedStretchTickDelay(start, start.addingSeconds(0.25)), milliseconds(750));
    // At 2.25 seconds before the start the next whole second is 2 seconds before it, 0.25 away.
    // Ticks keep to the start's grid even ahead of it.
    EXPECT_EQ(guidedStretchTickDelay(start, start.addingSeconds(-2.25)), milliseconds(250));
    // No start, or one so far away that seconds blur: plain seconds, never a zero wait.
    EXPECT_EQ(guidedStretchTickDelay(Date{std::numeric_limits<double>::quiet_NaN()}, start), std::chrono::seconds(1));
    EXPECT_EQ(guidedStretchTickDelay(Date{-1e300}, start), std::chrono::seconds(1));
    // Near 1e17 neighbouring doubles lie 16 apart, so the part of a second is lost in the
    // subtraction. Only the range is checked: more than zero and at most one second.
    const nanoseconds far = guidedStretchTickDelay(Date{-1e17}, Date{0.5});
    EXPECT_GT(far, nanoseconds::zero());
    EXPECT_LE(far, std::chrono::seconds(1));
}

TEST(GuidedStretchLook, LayoutWrapsInstructionsAndAddsTheCompletionLine)
{
    // The second instruction is long enough to wrap at the width used below, while the stretch
    // itself stays the same for both layouts.
    const Stretch stretch = stretchOf(30, Date{},
        {QStringLiteral("Let your arms hang loose and easy."),
            QStringLiteral("Roll both shoulders up, back, and down in slow "
                           "circles, then reverse direction halfway through.")})
                                .stretch;
    const GuidedStretchLayout running = guidedStretchLayout(stretch, false, 260);
    // The ring is 52 across and inset by 2, which the title's left edge and the bare height below
    // build on.
    EXPECT_EQ(running.ring, QRectF(2, 2, 52, 52));
    // Stops the test here if the count is wrong, since the lines below index into the list.
    ASSERT_EQ(running.instructions.size(), 2U);
    // Ring inset, ring width and a gap of 12 put the text column at 66.
    EXPECT_DOUBLE_EQ(running.title.left(), 2 + 52 + 12);
    EXPECT_DOUBLE_EQ(running.instructions[0].top(), running.title.bottom() + 4);
    EXPECT_GE(running.instructionTexts[1].lineCount(), 2);
    EXPECT_FALSE(running.completion.has_value());
    EXPECT_DOUBLE_EQ(running.size.height(), running.instructions[1].bottom() + 2);

    const GuidedStretchLayout complete = guidedStretchLayout(stretch, true, 260);
    // The completion rectangle is read through an optional, so the test must stop if it is empty.
    ASSERT_TRUE(complete.completion.has_value());
    EXPECT_DOUBLE_EQ(complete.completion->top(), complete.instructions[1].bottom() + 4);
    EXPECT_GT(complete.size.height(), running.size.height());

    // No instructions: the title alone beside the ring, which sets the height.
    const GuidedStretchLayout bare = guidedStretchLayout(stretchOf(30, Date{}, {}).stretch, false, 260);
    EXPECT_TRUE(bare.instructions.empty());
    // Ring inset, ring and bottom margin: 2 + 52 + 2 = 56.
    EXPECT_DOUBLE_EQ(bare.size.height(), 56);
}

// Each test gets its own kit and a clock starting at 5000. Views are locals of the test body, so
// they are destroyed before the kit and clock they were built with.
class GuidedStretchViewTest : public ::testing::Test {
protected:
    KitEnvironment kit;
    VirtualScheduler clock{Date{5000}};

    // Reads the name of the view's first accessible child, which is the ring. Qt owns the returned
    // interface, so nothing is deleted here.
    static QString ringLabel(GuidedStretchView& view)
    {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&view);
        return element->child(0)->text(QAccessible::Name);
    }
};

TEST_F(GuidedStretchViewTest, CountsDownOnTheSchedulersTicks)
{
    GuidedStretchView view(kit, clock,
        stretchOf(3, clock.now(),
            {QStringLiteral("Sit tall."), QStringLiteral("Roll both shoulders."), QStringLiteral("Reverse halfway.")}));
    EXPECT_EQ(view.look().timeText, QStringLiteral("0:03"));
    EXPECT_EQ(ringLabel(view), QStringLiteral("Shoulder rolls, 0:03 remaining"));
    // After 0.99 seconds 2.01 are left, which still rounds up to 3. The next 0.01 reaches the tick
    // and leaves 2.
    clock.advanceSeconds(0.99);
    EXPECT_EQ(view.look().timeText, QStringLiteral("0:03"));
    clock.advanceSeconds(0.01);
    EXPECT_EQ(view.look().timeText, QStringLiteral("0:02"));
    EXPECT_EQ(ringLabel(view), QStringLiteral("Shoulder rolls, 0:02 remaining"));
    // The arc slides over the second towards its new length.
    EXPECT_GT(view.shownFraction(), 2.0 / 3);
    // Lands the arc without waiting for real time, so the exact 2/3 can be read.
    view.finishTransition();
    EXPECT_DOUBLE_EQ(view.shownFraction(), 2.0 / 3);

    // Measured while the countdown still runs, to show that the completion line later takes extra
    // height.
    const int before = view.heightForWidth(300);
    // Brings the total to 3 seconds, the whole duration.
    clock.advanceSeconds(2);
    EXPECT_TRUE(view.look().complete);
    EXPECT_EQ(view.look().timeText, QStringLiteral("0:00"));
    EXPECT_GT(view.heightForWidth(300), before);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&view);
    // Looks through all the children, so the test doesn't depend on where the completion line
    // comes among the instructions.
    bool saysDone = false;
    for (int index = 0; index < element->childCount(); ++index) {
        saysDone |= element->child(index)->text(QAccessible::Name)
            == QStringLiteral("Nicely done. Click Done when you're ready.");
    }
    EXPECT_TRUE(saysDone);
}

TEST_F(GuidedStretchViewTest, ARebuiltViewShowsTheSameTimeLeft)
{
    // Both views get this same value. Its start time carries the progress, so nothing has to be
    // handed from one view to the next.
    const GuidedStretch guide = stretchOf(60, clock.now());
    auto first = std::make_unique<GuidedStretchView>(kit, clock, guide);
    // 60 - 14.6 leaves 45.4, shown as 0:46.
    clock.advanceSeconds(14.6);
    EXPECT_EQ(first->look().timeText, QStringLiteral("0:46"));
    first.reset();
    // A view must take its waiting tick with it, or a later advance would call into a destroyed
    // view.
    EXPECT_EQ(clock.pendingCount(), 0U);

    // Now 14.8 seconds in, so the second view is built between two ticks: 45.2 left still reads
    // 0:46.
    clock.advanceSeconds(0.2);
    GuidedStretchView second(kit, clock, guide);
    EXPECT_EQ(second.look().timeText, QStringLiteral("0:46"));
    // Its first tick still falls on the start's second, not a second after it was built.
    clock.advanceSeconds(0.2);
    EXPECT_EQ(second.look().timeText, QStringLiteral("0:45"));
    // The arc may still be on its way from 46/60 to 45/60, so only the upper bound is certain.
    EXPECT_LE(second.shownFraction(), 46.0 / 60);
    second.finishTransition();
    EXPECT_DOUBLE_EQ(second.shownFraction(), 45.0 / 60);
}

TEST_F(GuidedStretchViewTest, AFutureStartWaitsAtTheFullDurationAndReduceMotionJumps)
{
    // Set before the view is built, so the arc's fraction can be read below without
    // finishTransition.
    kit.reduceMotion().setOn(true);
    GuidedStretchView view(kit, clock, stretchOf(10, clock.now().addingSeconds(2.5)));
    EXPECT_EQ(view.look().timeText, QStringLiteral("0:10"));
    // Reaches the start itself, where the full 10 seconds are still left. One second later 9 of 10
    // remain, a fraction of 0.9.
    clock.advanceSeconds(2.5);
    EXPECT_EQ(view.look().timeText, QStringLiteral("0:10"));
    clock.advanceSeconds(1);
    EXPECT_EQ(view.look().timeText, QStringLiteral("0:09"));
    EXPECT_DOUBLE_EQ(view.shownFraction(), 0.9);
}

TEST_F(GuidedStretchViewTest, CompletionLineIsGreen)
{
    GuidedStretchView view(kit, clock, stretchOf(1, clock.now(), {}));
    clock.advanceSeconds(1);
    ASSERT_TRUE(view.look().complete);
    // The height is asked for after completion, so the image has room for the completion line.
    view.resize(300, view.heightForWidth(300));
    for (const auto& [scheme, green] : {std::pair{ColorScheme::light, QColor(0x27, 0x85, 0x53)},
             std::pair{ColorScheme::dark, QColor(0x5C, 0xCB, 0x8A)}}) {
        const QImage image = test::renderOnClear(view, scheme);
        // Laid out again with the view's width of 300 and the complete state, to learn where in
        // the image the completion line falls.
        const GuidedStretchLayout layout = guidedStretchLayout(view.guide().stretch, true, 300);
        // Accepts nearly opaque pixels with each channel less than 12 from the target, which
        // leaves out the faint edges of letters. For the light green, red 0x27 is 39, so 28 to 50
        // passes.
        const auto nearGreen = [green](QRgb pixel) {
            const QColor seen = QColor::fromRgba(pixel);
            return qAlpha(pixel) > 200 && std::abs(seen.red() - green.red()) < 12
                && std::abs(seen.green() - green.green()) < 12 && std::abs(seen.blue() - green.blue()) < 12;
        };
        EXPECT_GT(test::countPixels(image, nearGreen, layout.completion->toAlignedRect()), 8);
        // Nothing else is green.
        EXPECT_EQ(test::countPixels(image, nearGreen, QRect(0, 0, 300, qFloor(layout.completion->top()))), 0);
    }
}

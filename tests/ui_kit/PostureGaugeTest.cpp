/*
 * Checks the posture gauge in two layers. The first two tests feed tables of rows to free
 * functions that turn an angle, threshold and range into a knob position, zone, text and colour,
 * with no widget involved. The fixture tests then build the widget, render it to an image and
 * compare pixels and geometry with those same numbers. A new input is spoken at once, while the
 * drawn knob eases towards it, so the last test calls finishTransition before it reads the end
 * position.
 */
#include "app/ui_kit/PostureGauge.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace stelvane;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();
} // namespace

TEST(PostureGaugeLook, KnobPositionAndZoneFraction)
{
    struct Row {
        const char* name;
        double angle;
        double threshold;
        double range;
        // Runs from 0 at the left end to 1 at the right, with angle 0 at 0.5. An angle of 22.5 in
        // a range of 45 gives 0.5 + 22.5 / 90 = 0.75, and angles beyond the range are held at an
        // end.
        qreal position;
        // The threshold's share of the range, held between 0 and 1: 25 of 45 gives 0.556, while 50
        // of 45 gives 1.
        qreal zone;
    };
    // An infinite angle still has a direction, so it pins the knob, while NaN has none and centres
    // it. Where the range is zero, negative or not finite, the angle no longer counts: the knob is
    // centred and the zone is empty.
    const Row rows[] = {
        {"centred", 0, 25, 45, 0.5, 25.0 / 45},
        {"pinned right", 60, 25, 45, 1, 25.0 / 45},
        {"pinned left", -60, 25, 45, 0, 25.0 / 45},
        {"half way down", 22.5, 25, 45, 0.75, 25.0 / 45},
        {"threshold beyond the range", 0, 50, 45, 0.5, 1},
        {"no threshold", 0, 0, 45, 0.5, 0},
        {"negative threshold", 10, -5, 45, 55.0 / 90, 0},
        {"angle not a number", notANumber, 25, 45, 0.5, 25.0 / 45},
        {"infinite angle", infinite, 25, 45, 1, 25.0 / 45},
        {"range 0", 30, 25, 0, 0.5, 0},
        {"negative range", -30, 25, -45, 0.5, 0},
        {"range not a number", 10, 25, notANumber, 0.5, 0},
        {"infinite range", 10, 25, infinite, 0.5, 0},
        {"threshold not a number", 10, notANumber, 45, 55.0 / 90, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PostureGaugeLook look = postureGaugeLook({row.angle, row.threshold, row.range, false, 10, false});
        EXPECT_DOUBLE_EQ(look.knobPosition, row.position);
        EXPECT_DOUBLE_EQ(look.zoneFraction, row.zone);
    }
}

TEST(PostureGaugeLook, ValueTextKnobAndSpokenValue)
{
    struct Row {
        double angle;
        bool poor;
        const char* text;
        const char* spoken;
    };
    // The poor flag comes from the caller and is not worked out from the angle: -2.5 reads as
    // looking down although the threshold passed below is 25. The drawn text puts a plus on zero
    // and above, the spoken one does not.
    const Row rows[] = {
        {12.4, false, "+12°", "12 degrees, upright"},
        {-3.6, false, "-4°", "-4 degrees, upright"},
        {0, false, "+0°", "0 degrees, upright"},
        {30, true, "+30°", "30 degrees, looking down"},
        {-2.5, true, "-3°", "-3 degrees, looking down"}, // halves away from zero in both
        {notANumber, false, "—", "upright"},
        {infinite, true, "—", "looking down"},
    };
    // A locale with other digits or separators changes nothing.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const PostureGaugeLook look = postureGaugeLook({row.angle, 25, 45, row.poor, 10, true});
        EXPECT_EQ(look.valueText, QString::fromUtf8(row.text));
        EXPECT_EQ(postureGaugeAccessibleText(row.angle, row.poor),
            (AccessibleText{.name = QStringLiteral("Head tilt"), .value = QString::fromUtf8(row.spoken)}));
        EXPECT_EQ(look.knobColor, row.poor ? Color::cautionOrange : Color::accentTeal);
    }
    // setlocale returns null if the system lacks the locale, and then nothing was changed.
    // Otherwise the numeric locale goes back to C, so that later tests in this process don't
    // format numbers the German way.
    if (previous) {
        std::setlocale(LC_NUMERIC, "C");
    }
    EXPECT_DOUBLE_EQ(postureGaugeLook({0, 25, 45, false, 10, false}).knobSize, 12);
}

// googletest makes a new fixture object for each test, and its members outlive the locals of the
// test body, so kit is still there when the gauges are destroyed.
class PostureGaugeTest : public ::testing::Test {
protected:
    KitEnvironment kit;
};

TEST_F(PostureGaugeTest, KnobColoursInBothAppearances)
{
    struct Row {
        bool poor;
        ColorScheme scheme;
        quint32 rgb;
    };
    const Row rows[] = {
        {true, ColorScheme::light, 0xB5610F},
        {true, ColorScheme::dark, 0xF0A04B},
        {false, ColorScheme::light, 0x007C7A},
        {false, ColorScheme::dark, 0x3CCBC0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rgb);
        PostureGauge gauge(kit, {22.5, 25, 45, row.poor, 10, false});
        // At 212 wide the track is 200 wide and starts at x = 6, so the knob's centre for 22.5 of
        // 45 falls at 6 + 150 = 156.
        gauge.resize(212, gauge.sizeHint().height());
        const QImage image = test::renderOnClear(gauge, row.scheme);
        // The knob's centre sits three quarters along the track.
        const QRectF track = gauge.trackRect(gauge.rect());
        const QPoint centre(qRound(track.left() + 0.75 * track.width()), qRound(track.center().y()));
        EXPECT_EQ(image.pixelColor(centre), Color::fromRgb(row.rgb));
    }
}

TEST_F(PostureGaugeTest, GeometryKeepsRoomForTheKnob)
{
    PostureGauge gauge(kit, {60, 25, 45, false, 10, false});
    // Track 10 tall with 1 above and below for the 12-point knob.
    EXPECT_EQ(gauge.sizeHint().height(), 12);
    gauge.resize(212, 12);
    const QRectF track = gauge.trackRect(gauge.rect());
    EXPECT_EQ(track, QRectF(6, 1, 200, 10));
    // Pinned right: the knob's centre on the track's end, its right edge on the widget's.
    const QImage image = test::renderOnClear(gauge, ColorScheme::light);
    // The centre lies at x = 206, so pixel 205 is well inside the knob. The last column may be
    // only partly covered by the edge, hence just some alpha is asked for there.
    EXPECT_EQ(image.pixelColor(205, 6), Color::fromRgb(0x007C7A));
    EXPECT_GT(qAlpha(image.pixel(211, 6)), 0);

    PostureGauge withValue(kit, {12.4, 25, 45, false, 10, true});
    EXPECT_GT(withValue.sizeHint().height(), 12 + 8);
}

TEST_F(PostureGaugeTest, KnobEasesUnlessMotionIsReducedAndNaNNeverReachesIt)
{
    PostureGauge gauge(kit, {0, 25, 45, false, 10, false});
    gauge.setInput({45, 25, 45, true, 10, false});
    // Read before the transition has moved anything: the knob still stands at the old angle's 0.5,
    // while the accessible value already tells the new angle.
    EXPECT_DOUBLE_EQ(gauge.shownKnobPosition(), 0.5);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&gauge)->text(QAccessible::Value),
        QStringLiteral("45 degrees, looking down"));
    gauge.finishTransition();
    EXPECT_DOUBLE_EQ(gauge.shownKnobPosition(), 1);

    kit.reduceMotion().setOn(true);
    gauge.setInput({notANumber, 25, 45, false, 10, true});
    // With motion reduced the position is there without finishTransition. A NaN angle has to
    // become 0.5 before it gets this far, since easing from or to NaN would yield NaN at every
    // step.
    EXPECT_DOUBLE_EQ(gauge.shownKnobPosition(), 0.5);
    gauge.setInput({-45, 25, 45, false, 10, true});
    EXPECT_DOUBLE_EQ(gauge.shownKnobPosition(), 0);
}

/*
 * Follows the score ring from values to pixels. scoreRingLook and the label and font functions are
 * checked as tables first, then the widget's shown fraction and its repaints during an easing, and
 * last the rendered image, sampled by angle through onRing. Brightness is tested on a single pixel
 * before it is tested on the ring, so a failure in the arithmetic can be told from one in the
 * painting.
 */
#include "app/ui_kit/ScoreRing.h"
#include "app/ui_kit/Brightness.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/TypeRamp.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace stelvane;

TEST(ScoreRingLook, BandEdgesGiveColourValueFractionAndSpokenValue)
{
    struct Row {
        std::optional<int> score;
        DynamicColor color;
        std::optional<int> shown;
        qreal fraction;
        const char* text;
        const char* spoken;
    };
    // 54 and 55, then 79 and 80, sit on both sides of the colour limits. -5 and 120 are held to 0
    // and 100 in number, arc and speech alike. No score is not the same as 0: it has a dash, a
    // secondary colour and its own spoken text.
    const Row rows[] = {
        {std::nullopt, Color::secondaryLabel, std::nullopt, 0, "\u2014", "No score yet"},
        {-5, Color::cautionOrange, 0, 0, "0%", "0 percent"},
        {0, Color::cautionOrange, 0, 0, "0%", "0 percent"},
        {1, Color::cautionOrange, 1, 0.01, "1%", "1 percent"},
        {54, Color::cautionOrange, 54, 0.54, "54%", "54 percent"},
        {55, Color::scoreBlue, 55, 0.55, "55%", "55 percent"},
        {79, Color::scoreBlue, 79, 0.79, "79%", "79 percent"},
        {80, Color::goodGreen, 80, 0.80, "80%", "80 percent"},
        {120, Color::goodGreen, 100, 1, "100%", "100 percent"},
    };
    for (const Row& row : rows) {
        // A missing score is traced as -1000, which cannot be mistaken for a score in the table.
        SCOPED_TRACE(row.score.value_or(-1000));
        const ScoreRingLook look = scoreRingLook(row.score);
        // The static colour function and the look must agree, since either may be asked for the
        // band's colour.
        EXPECT_EQ(ScoreRing::color(row.score), row.color);
        EXPECT_EQ(look.color, row.color);
        EXPECT_EQ(look.shownValue, row.shown);
        EXPECT_DOUBLE_EQ(look.fraction, row.fraction);
        EXPECT_EQ(look.valueText, QString::fromUtf8(row.text));
        EXPECT_EQ(look.valueColor, row.score ? Color::primaryLabel : Color::secondaryLabel);
        EXPECT_EQ(look.accessibleValue, QString::fromUtf8(row.spoken));
    }
    // The band colours resolve to the design's pairs.
    EXPECT_EQ(ScoreRing::color(80).resolved(ColorScheme::dark), QColor(0x5C, 0xCB, 0x8A));
    EXPECT_EQ(ScoreRing::color(55).resolved(ColorScheme::light), QColor(0x2A, 0x7A, 0xB0));
    EXPECT_EQ(ScoreRing::color(54).resolved(ColorScheme::dark), QColor(0xF0, 0xA0, 0x4B));
}

TEST(ScoreRingLook, LabelsAndCompactLabels)
{
    EXPECT_EQ(scoreRingCaption(QStringLiteral("Today")), QStringLiteral("TODAY"));
    // Read verbatim, not upper-cased; "Posture score" without one.
    EXPECT_EQ(scoreRingAccessibleText(88, QStringLiteral("Today")),
        (AccessibleText{.name = QStringLiteral("Today"), .value = QStringLiteral("88 percent")}));
    // An empty label falls back to "Posture score", so the element is never left without a name.
    EXPECT_EQ(scoreRingAccessibleText(std::nullopt, QString()),
        (AccessibleText{.name = QStringLiteral("Posture score"), .value = QStringLiteral("No score yet")}));
    EXPECT_EQ(compactScoreRingLabel(QStringLiteral("Session")), QStringLiteral("Posture score, Session"));
    EXPECT_EQ(compactScoreRingLabel(QStringLiteral("Today")), QStringLiteral("Posture score, Today"));
    EXPECT_EQ(compactScoreRingLabel(QString()), QStringLiteral("Posture score"));
    // The number scales with the ring.
    EXPECT_DOUBLE_EQ(TypeRamp::designSizeOf(scoreRingNumberFont(120)), 31.2);
    // Both sizes are 0.26 of the diameter: 120 * 0.26 = 31.2 and 56 * 0.26 = 14.56.
    EXPECT_DOUBLE_EQ(TypeRamp::designSizeOf(scoreRingNumberFont(56)), 14.56);
    // QFont stores letter spacing in steps of 1/64, so 1.2 cannot be read back exactly.
    EXPECT_NEAR(scoreRingCaptionFont().letterSpacing(), 1.2, 1.0 / 64);
}

// The kit belongs to the fixture, so a test that turns on reduced motion does so on its own
// instance.
class ScoreRingTest : public ::testing::Test {
protected:
    KitEnvironment kit;
};

TEST_F(ScoreRingTest, CompactRingIsSmallUncaptionedAndNamedByItsContext)
{
    // compact() returns a ring without a parent to delete it, so the test takes ownership.
    std::unique_ptr<ScoreRing> ring(ScoreRing::compact(kit, 72, QStringLiteral("Today")));
    EXPECT_DOUBLE_EQ(ring->diameter(), 56);
    EXPECT_DOUBLE_EQ(ring->lineWidth(), 6);
    // The context passed in goes to the accessible name alone; it is not drawn as a caption.
    EXPECT_TRUE(ring->label().isEmpty());
    // Room for the half line outside the diameter.
    EXPECT_EQ(ring->sizeHint(), QSize(62, 62));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(ring.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Posture score, Today"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("72 percent"));
    // The context stays the name when the score changes.
    ring->setScore(std::nullopt);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Posture score, Today"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("No score yet"));
}

TEST_F(ScoreRingTest, ArcEasesUnlessMotionIsReduced)
{
    ScoreRing ring(kit, 20);
    // The score given at construction is shown at once, with no easing up from zero.
    EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.2);
    ring.setScore(90);
    // Straight after setScore the arc still stands at the old value, because the easing has just
    // begun. finishTransition() takes it to its end, so the test need not wait.
    EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.2);
    ring.finishTransition();
    EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.9);

    kit.reduceMotion().setOn(true);
    ring.setScore(30);
    // With motion reduced the new value is there immediately, without finishTransition().
    EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.3);
}

// Counts the paint events `watched` receives.
class PaintCounter final : public QObject {
public:
    // Counting starts here, so paints that came before the counter was made are left out.
    explicit PaintCounter(QWidget& watched) { watched.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        // Returning true would swallow the event, and the widget would never paint.
        return false;
    }
};

TEST_F(ScoreRingTest, AnEasingRepaintsAsTheArcMovesByHalfPixelsNotAtEveryFrame)
{
    // One point on a 120 ring moves the arc's end 3.8 pixels: some eight half-pixel steps,
    // where the half-second easing has some thirty frames.
    ScoreRing ring(kit, 50, QString(), 120, 12);
    ring.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ring));
    // Created after the window is exposed, so the first paint is not taken for part of the easing.
    PaintCounter paints(ring);
    ring.setScore(51);
    const auto* easing = ring.findChild<KitAnimation*>();
    ASSERT_TRUE(easing);
    ASSERT_TRUE(QTest::qWaitFor([easing] { return !easing->isRunning(); }, 5000));
    // A repaint requested by the last frame may still be queued; without this turn it could be
    // missed.
    QCoreApplication::processEvents();
    EXPECT_GE(paints.count, 2) << "the start and the end";
    // Eight half-pixel steps with some leeway. Painting at every one of about thirty frames would
    // go well over it.
    EXPECT_LE(paints.count, 12);
    EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.51);
}

// Where on a ring of this size a point at `degrees` clockwise from 12 o'clock lies.
QPoint onRing(const QRect& rect, qreal diameter, qreal degrees)
{
    // Sine gives x and minus cosine gives y, because y grows downwards: 0 degrees lands at the top
    // and 90 at the right.
    const qreal radians = degrees * std::numbers::pi / 180;
    // Converted to QRectF first, since QRect::center() works in whole pixels: for a width of 132
    // it gives 65, while the true middle is 66.
    const QPointF centre = QRectF(rect).center();
    return QPointF(centre.x() + diameter / 2 * std::sin(radians), centre.y() - diameter / 2 * std::cos(radians))
        .toPoint();
}

TEST_F(ScoreRingTest, ArcStartsAtTwelveRunsClockwiseAndDeepens)
{
    struct Row {
        int score;
        ColorScheme scheme;
        QColor band;
    };
    const Row rows[] = {
        {25, ColorScheme::light, QColor(0xB5, 0x61, 0x0F)},
        {60, ColorScheme::dark, QColor(0x6C, 0xB8, 0xE6)},
        {100, ColorScheme::light, QColor(0x27, 0x85, 0x53)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.score);
        ScoreRing ring(kit, row.score, QString(), 120, 12);
        ring.resize(ring.sizeHint());
        const QImage image = test::renderOnClear(ring, row.scheme);
        // One point of score is 3.6 degrees, so 25 ends at 90 degrees and 60 at 216.
        const qreal covered = row.score * 3.6;
        auto alphaAt = [&](qreal degrees) { return qAlpha(image.pixel(onRing(ring.rect(), 120, degrees))) / 255.0; };
        // pixelColor() undoes the premultiplication, so colour can be compared apart from opacity.
        // The margin of 0.06, about 15 levels of 255, leaves room for rounding and for the track
        // beneath.
        auto hueMatches = [&](qreal degrees) {
            const QColor seen = image.pixelColor(onRing(ring.rect(), 120, degrees));
            return std::abs(seen.redF() - row.band.redF()) < 0.06 && std::abs(seen.greenF() - row.band.greenF()) < 0.06
                && std::abs(seen.blueF() - row.band.blueF()) < 0.06;
        };
        // The arc's opacity at an angle, over the track at 0.1.
        auto expectedAlpha = [](qreal degrees) {
            // The arc deepens from 0.7 at the top to 1 after a full turn, and the track shows
            // through what remains. At 10 degrees the arc is 0.708, and 0.708 + 0.1 * 0.292 gives
            // about 0.738.
            const qreal arc = 0.7 + 0.3 * degrees / 360;
            return arc + 0.1 * (1 - arc);
        };
        // Just clockwise of the top the arc is at 0.7; towards its end it is deeper.
        EXPECT_TRUE(hueMatches(10));
        EXPECT_NEAR(alphaAt(10), expectedAlpha(10), 0.02);
        EXPECT_TRUE(hueMatches(covered - 10));
        EXPECT_NEAR(alphaAt(covered - 10), expectedAlpha(covered - 10), 0.02);
        // A full ring has no bare track: covered + 20 would be 380 degrees, back on the arc. For
        // the others, 20 degrees clears the round cap, which reaches half the line, 6 on a radius
        // of 60, or roughly 6 degrees.
        if (row.score < 100) {
            // Past the arc's end (beyond its round cap) only the faint track is left.
            EXPECT_LT(alphaAt(covered + 20), 0.15);
            // Just short of the top there must be no arc either, which shows that it does not run
            // anticlockwise.
            EXPECT_LT(alphaAt(360 - 20), 0.15);
        }
    }
}

TEST_F(ScoreRingTest, NoScoreDrawsOnlyTheTrackAndADash)
{
    ScoreRing ring(kit, std::nullopt, QStringLiteral("Today"), 120, 12);
    ring.resize(ring.sizeHint());
    const QImage image = test::renderOnClear(ring, ColorScheme::light);
    // The first sample lies where any arc would begin, so a sliver drawn for a missing score would
    // show up there.
    for (const qreal degrees : {10.0, 90.0, 180.0, 270.0}) {
        EXPECT_NEAR(qAlpha(image.pixel(onRing(ring.rect(), 120, degrees))) / 255.0, 0.1, 0.02);
    }
    // The dash and the caption in the secondary colour; nothing in the primary one.
    EXPECT_GT(test::countPixels(image, test::opaque(QColor(0x66, 0x66, 0x66))), 10);
    EXPECT_EQ(test::countPixels(image, test::opaque(QColor(0, 0, 0))), 0);
}

TEST(Brightened, AddsToEachChannelInProportionToAlphaAndClamps)
{
    struct Row {
        const char* name;
        QRgb premultiplied;
        qreal amount;
        QRgb expected;
    };
    // The step is the amount times alpha, rounded: 0.12 * 255 gives 31, so 100 becomes 131, while
    // at alpha 128 it is 15, so 64 becomes 79. Results stay between 0 and alpha, because a
    // premultiplied channel above its alpha is not a valid colour. At alpha 0 the step is 0, so
    // clear pixels do not light up.
    const Row rows[] = {
        {"opaque grey", qRgba(100, 100, 100, 255), 0.12, qRgba(131, 131, 131, 255)},
        {"half covered edge", qRgba(64, 20, 0, 128), 0.12, qRgba(79, 35, 15, 128)},
        {"near white caps at alpha", qRgba(250, 240, 10, 255), 0.12, qRgba(255, 255, 41, 255)},
        {"darkening stops at black", qRgba(20, 200, 0, 255), -0.12, qRgba(0, 169, 0, 255)},
        {"transparent stays clear", qRgba(0, 0, 0, 0), 0.12, qRgba(0, 0, 0, 0)},
        {"no amount", qRgba(10, 20, 30, 255), 0, qRgba(10, 20, 30, 255)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        pixel.setPixel(0, 0, row.premultiplied);
        EXPECT_EQ(brightened(pixel, row.amount).pixel(0, 0), row.expected);
    }
}

TEST_F(ScoreRingTest, BrightnessLiftsWhatTheRingDraws)
{
    ScoreRing ring(kit, 60, QStringLiteral("Score"), 118, 11);
    ring.resize(ring.sizeHint());
    // The middle of the stroke just past 12 o'clock, where the gradient is still partly clear.
    const QPoint onArc = onRing(ring.rect(), 118, 10);
    // Renders afresh on each call, so it picks up the brightness set at that moment. It reads the
    // stored premultiplied value from the scan line, which is the form the brightening works on.
    const auto premultiplied = [&onArc, &ring] {
        const QImage image = test::renderOnClear(ring, ColorScheme::light);
        return reinterpret_cast<const QRgb*>(image.constScanLine(onArc.y()))[onArc.x()];
    };
    const QRgb plain = premultiplied();
    const int alpha = qAlpha(plain);
    // At alpha 0 the expected lift would be 0 and the comparisons below would prove nothing.
    ASSERT_GT(alpha, 0);

    ring.setBrightness(0.12);
    EXPECT_DOUBLE_EQ(ring.brightness(), 0.12);
    const QRgb glowing = premultiplied();
    // The same rule as in the table above, applied to this pixel: at an alpha of 188, for
    // instance, the lift is 0.12 * 188, rounded to 23.
    const auto raised
        = [alpha](int channel) { return std::min(channel + static_cast<int>(std::lround(0.12 * alpha)), alpha); };
    // Brightness changes colour and not coverage, so the ring's edges keep their shape.
    EXPECT_EQ(qAlpha(glowing), alpha);
    EXPECT_NEAR(qRed(glowing), raised(qRed(plain)), 1);
    EXPECT_NEAR(qGreen(glowing), raised(qGreen(plain)), 1);
    EXPECT_NEAR(qBlue(glowing), raised(qBlue(plain)), 1);

    ring.setBrightness(0);
    // Back at 0 the pixel must match exactly, which shows that brightness is applied to a fresh
    // drawing and does not build up.
    EXPECT_EQ(premultiplied(), plain);
}

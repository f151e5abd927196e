/*
 * Checks the colour arithmetic that keeps text readable: the ratio between two colours, the
 * flattening of a translucent colour over an opaque one, and the search for a text colour that
 * reads on several backgrounds. The search is judged by the ratio, taken against the hardest
 * background of each set.
 */
#include "shared/Contrast.h"

#include <gtest/gtest.h>

#include <array>

using namespace stelvane;

TEST(Contrast, RatiosOfKnownPairs)
{
    struct Row {
        const char* name;
        QColor first;
        QColor second;
        qreal ratio;
    };
    const Row rows[] = {
        {"black on white", QColor(0, 0, 0), QColor(255, 255, 255), 21},
        {"white on black, either order", QColor(255, 255, 255), QColor(0, 0, 0), 21},
        {"a colour on itself", QColor(0x3C, 0xCB, 0xC0), QColor(0x3C, 0xCB, 0xC0), 1},
        {"the lightest grey that passes on white", QColor(0x76, 0x76, 0x76), QColor(255, 255, 255), 4.54},
        {"white on the dark scheme's teal", QColor(255, 255, 255), QColor(0x3C, 0xCB, 0xC0), 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The scale runs from 1 to 21: equal colours give 1, and black with white gives (1 + 0.05)
        // / (0 + 0.05) = 21.
        EXPECT_NEAR(Contrast::ratio(row.first, row.second), row.ratio, 0.01);
    }
}

TEST(Contrast, CompositingPaintsTheTopAtItsAlpha)
{
    EXPECT_EQ(Contrast::composited(QColor(255, 0, 0, 0), QColor(0, 0, 255)), QColor(0, 0, 255));
    EXPECT_EQ(Contrast::composited(QColor(255, 0, 0), QColor(0, 0, 255)), QColor(255, 0, 0));
    const QColor half = Contrast::composited(QColor(255, 255, 255, 128), QColor(0, 0, 0));
    // An alpha of 128 is 128 / 255 = 0.502, not exactly half, so this needs a tolerance.
    EXPECT_NEAR(half.redF(), 0.5, 0.01);
    EXPECT_EQ(half.alpha(), 255);
}

TEST(Contrast, LegibleTextTakesTheLeastStepThatReads)
{
    const std::array light{QColor(0xEF, 0xEF, 0xEF), QColor(0xF8, 0xF8, 0xF8)};
    const std::array dark{QColor(0x32, 0x32, 0x32), QColor(0x3B, 0x3B, 0x3B)};

    // Text that already reads is left alone.
    EXPECT_EQ(Contrast::legibleOn(QColor(0, 0, 0), light), QColor(0, 0, 0));

    // Light backgrounds deepen the text, dark ones lighten it, until the worst reads.
    const QColor teal(0x00, 0x7C, 0x7A);
    const QColor deeper = Contrast::legibleOn(teal, light);
    EXPECT_LT(deeper.lightnessF(), teal.lightnessF());
    // The darker of the light pair is the hardest for dark text. For the dark pair it is the
    // lighter one, which is why the check below uses index 1.
    EXPECT_GE(Contrast::ratio(deeper, light[0]), Contrast::textMinimum);
    const QColor grey(0x80, 0x80, 0x80);
    const QColor lighter = Contrast::legibleOn(grey, dark);
    EXPECT_GT(lighter.lightnessF(), grey.lightnessF());
    EXPECT_GE(Contrast::ratio(lighter, dark[1]), Contrast::textMinimum);

    // The least step: one shade less would not read on the worst background.
    const QColor lessDeep(deeper.red(), deeper.green() + 1, deeper.blue() + 1);
    EXPECT_LT(Contrast::ratio(lessDeep, light[0]), Contrast::textMinimum + 0.05);
}

/*
 * Checks the primary button from its state table to its pixels. primaryButtonLook turns four flags
 * into a set of numbers, primaryButtonColors turns those into colours for a scheme, and
 * primaryButtonLayout places the parts; the first tests call these directly. The widget tests then
 * drive a shown button with simulated mouse events. The button has a target look that changes at
 * once and a shown look that eases after it, so finishTransition comes before reading the shown
 * end state.
 */
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/TypeRamp.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

using namespace stelvane;

TEST(PrimaryButtonLook, FollowsTheStateTable)
{
    struct Row {
        const char* name;
        bool prominent;
        bool pressed;
        bool hovered;
        bool enabled;
        // In order: fill opacity, brightness, border opacity, scale and overall opacity.
        ButtonLook expected;
    };
    // Pressing wins over hovering, and a disabled button ignores the hover and fades to 0.45. A
    // prominent button shows its state by getting darker, a quiet one by a denser fill, from 0.12
    // through 0.20 to 0.28.
    const Row rows[] = {
        {"prominent at rest", true, false, false, true, {1.0, 0, 0, 1, 1}},
        {"prominent hovered", true, false, true, true, {1.0, -0.04, 0, 1, 1}},
        {"prominent pressed", true, true, false, true, {1.0, -0.08, 0, 0.985, 1}},
        {"prominent pressed while hovered", true, true, true, true, {1.0, -0.08, 0, 0.985, 1}},
        {"prominent hovered while disabled", true, false, true, false, {1.0, 0, 0, 1, 0.45}},
        {"quiet at rest", false, false, false, true, {0.12, 0, 0.35, 1, 1}},
        {"quiet hovered", false, false, true, true, {0.20, 0, 0.35, 1, 1}},
        {"quiet pressed", false, true, false, true, {0.28, 0, 0.35, 0.985, 1}},
        {"quiet pressed while hovered", false, true, true, true, {0.28, 0, 0.35, 0.985, 1}},
        {"quiet hovered while disabled", false, false, true, false, {0.12, 0, 0.35, 1, 0.45}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(primaryButtonLook(row.prominent, row.pressed, row.hovered, row.enabled), row.expected);
    }
}

TEST(PrimaryButtonLook, ProminentWritesOnAccentWhateverTheTint)
{
    const DynamicColor tint = Color::cautionOrange;
    const ButtonLook pressed = primaryButtonLook(true, true, false, true);
    const ButtonColors light = primaryButtonColors(pressed, true, tint, ColorScheme::light);
    EXPECT_EQ(light.foreground, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(primaryButtonColors(pressed, true, tint, ColorScheme::dark).foreground, QColor(0x0B, 0x1F, 0x1E));
    EXPECT_EQ(light.border.alpha(), 0);
    // Brightness −0.08 takes 0.08 off every channel of the fill: 0xB5610F becomes this.
    EXPECT_NEAR(light.fill.redF(), 0xB5 / 255.0 - 0.08, 1e-3);
    EXPECT_NEAR(light.fill.greenF(), 0x61 / 255.0 - 0.08, 1e-3);
    // Blue is 0x0F, or 0.059, so taking off 0.08 would go below zero; the channel stops at 0.
    EXPECT_EQ(light.fill.blueF(), 0);
    EXPECT_NEAR(light.hint.alphaF(), 0.65, 1e-3);

    const ButtonColors quiet
        = primaryButtonColors(primaryButtonLook(false, false, false, true), false, tint, ColorScheme::dark);
    // Without prominence the text is written in the tint itself, here its dark variant, over a
    // faint fill of 0.12.
    EXPECT_EQ(quiet.foreground, QColor(0xF0, 0xA0, 0x4B));
    EXPECT_NEAR(quiet.fill.alphaF(), 0.12, 1e-3);
    EXPECT_NEAR(quiet.border.alphaF(), 0.35, 1e-3);
}

class PrimaryButtonTest : public ::testing::Test {
protected:
    KitEnvironment kit;
};

TEST_F(PrimaryButtonTest, APlainButtonIsItsTitlePlusPadding)
{
    const QString title = QStringLiteral("Start monitoring");
    const QFontMetricsF metrics(TypeRamp::font(TextStyle::body, FontWeight::semibold));
    PrimaryButton plain(kit, {.title = title});
    // The 28 is 14 of padding on each side and the 16 is split above and below. Text sizes are
    // rounded up to whole pixels so that the title is not cut off.
    EXPECT_EQ(plain.sizeHint().width(), std::ceil(metrics.horizontalAdvance(title)) + 28);
    EXPECT_EQ(plain.sizeHint().height(), std::ceil(metrics.height()) + 16);

    // A symbol adds its size and the spacing; a hint the spacing and its own width.
    PrimaryButton full(
        kit, {.title = title, .symbol = QStringLiteral("play.fill"), .shortcutHint = QStringLiteral("Ctrl+R")});
    const QFontMetricsF hint(TypeRamp::font(TextStyle::caption, FontWeight::semibold));
    // The symbol takes 13 and a gap of 6, the hint another gap of 6 and its own width rounded up.
    EXPECT_EQ(full.sizeHint().width(),
        plain.sizeHint().width() + 13 + 6 + 6 + std::ceil(hint.horizontalAdvance(QStringLiteral("Ctrl+R"))));

    // Filling the width centres the row; squeezed, the title gives up its room.
    const PrimaryButtonLayout wide = primaryButtonLayout({.title = title}, QRectF(0, 0, 400, 34));
    EXPECT_NEAR(wide.title.center().x(), 200, 0.5);
    const PrimaryButtonLayout narrow = primaryButtonLayout({.title = title}, QRectF(0, 0, 60, 34));
    EXPECT_DOUBLE_EQ(narrow.title.left(), 14);
    // The padding is kept and the title shrinks: of 60 there are 32 left, however long the text
    // is.
    EXPECT_DOUBLE_EQ(narrow.title.width(), 60 - 28);
}

TEST_F(PrimaryButtonTest, HoverFollowsThePointerOnlyWhileEnabled)
{
    QWidget window;
    window.resize(300, 100);
    // Owned by its parent, so the window deletes it at the end of the test.
    auto* button = new PrimaryButton(kit, {.title = QStringLiteral("Calibrate")}, &window);
    button->setProminent(false);
    button->move(50, 30);
    button->resize(button->sizeHint());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Puts the pointer outside the button first, so that the next move really crosses its edge and
    // counts as entering.
    QTest::mouseMove(&window, QPoint(5, 5));
    QTest::mouseMove(button, button->rect().center());
    EXPECT_TRUE(button->isHovering());
    EXPECT_EQ(button->targetLook().fillOpacity, 0.20);
    // The change eases; tests jump to its end.
    button->finishTransition();
    EXPECT_EQ(button->shownLook(), primaryButtonLook(false, false, true, true));

    button->setEnabled(false);
    // The pointer has not moved, so disabling alone must end the hover. It is moved away and back
    // after enabling, to start a new hover from a known place.
    EXPECT_FALSE(button->isHovering());
    EXPECT_EQ(button->targetLook().fillOpacity, 0.12);
    EXPECT_EQ(button->targetLook().opacity, 0.45);

    button->setEnabled(true);
    QTest::mouseMove(&window, QPoint(5, 5));
    EXPECT_FALSE(button->isHovering());
    QTest::mouseMove(button, button->rect().center());
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // The pointer is still over the button, so hovered is true as well, but the pressed values
    // win.
    EXPECT_EQ(button->targetLook(), primaryButtonLook(false, true, true, true));
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
}

TEST_F(PrimaryButtonTest, PressAndHoverEaseOverATenthOfASecondEvenUnderReduceMotion)
{
    kit.reduceMotion().setOn(true);
    PrimaryButton button(kit, {.title = QStringLiteral("Start")});
    button.resize(button.sizeHint());
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(button.targetLook().scale, 0.985);
    // Read right after the press: the target is already 0.985 while the shown scale has not left
    // 1.0. Reduced motion does not skip this easing, unlike that of the gauge's knob, which jumps.
    EXPECT_EQ(button.shownLook().scale, 1.0);
    button.finishTransition();
    EXPECT_EQ(button.shownLook().scale, 0.985);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
}

TEST_F(PrimaryButtonTest, ProminentTitleIsDrawnInOnAccent)
{
    for (const auto& [scheme, onAccent] : {std::pair{ColorScheme::light, QColor(0xFF, 0xFF, 0xFF)},
             std::pair{ColorScheme::dark, QColor(0x0B, 0x1F, 0x1E)}}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        PrimaryButton button(kit, {.title = QStringLiteral("Start monitoring")});
        button.resize(button.sizeHint());
        const QImage image = test::renderOnClear(button, scheme);
        const QRect titleArea = primaryButtonLayout(button.content(), QRectF(button.rect())).title.toRect();
        // Blended glyph edges don't match the exact colour, so only the solid cores of the strokes
        // count and a low limit of 20 is enough.
        EXPECT_GT(test::countPixels(image, test::opaque(onAccent), titleArea), 20);
        // The fill around the title is the tint itself.
        EXPECT_EQ(image.pixelColor(3, image.height() / 2), Color::accentTeal.resolved(scheme));
    }
}

TEST_F(PrimaryButtonTest, ReadsAsOneButtonNamedByItsTitle)
{
    // Qt's own buttons take a single ampersand as a shortcut mark and drop it from the name, so
    // this title shows that it is read out literally.
    PrimaryButton button(kit, {.title = QStringLiteral("Save & close"), .shortcutHint = QStringLiteral("Ctrl+S")});
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Save & close"));
    EXPECT_EQ(element->text(QAccessible::Description), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(element->childCount(), 0);
}

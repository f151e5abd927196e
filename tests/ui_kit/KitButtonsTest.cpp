/*
 * Checks what the kit's buttons show when their enabled state, the color scheme or the place under
 * the pointer changes. The destructive button is judged by its palette and by the pixels it draws,
 * and the primary button by the look it reports. The hover test runs the same steps over three
 * button types, using a table that builds each one and asks it for its hover state. That test
 * needs a shown window, since it depends on where the pointer is.
 */
#include "app/ui_kit/DestructiveButton.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/SettingsToolbarButton.h"
#include "app/ui_kit/TextButton.h"
#include "shared/SchemePalette.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace stelvane;

namespace {

// Labels the trace of a failing pass. A scheme other than dark reads as light.
const char* schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

// How far `pixel` leans to red: its red channel over the larger of the other two.
int redLean(QRgb pixel)
{
    // Grey gives 0, while (200, 60, 50) gives 140, so a threshold can tell red text from grey. The
    // result is negative when green or blue is strongest.
    return qRed(pixel) - std::max(qGreen(pixel), qBlue(pixel));
}

} // namespace

TEST(DestructiveButton, DisabledWritesInTheSchemesDisabledButtonText)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(schemeName(scheme));
        const QPalette scene = schemePalette(scheme);
        QWidget window;
        // The button takes its scheme from its parent's palette, so the window gets the palette
        // before the button is made.
        window.setPalette(scene);
        // The window owns the button and deletes it at the end of each pass.
        auto* button = new DestructiveButton(QStringLiteral("Delete All"), &window);
        button->resize(button->sizeHint());

        // Only the enabled text is red. The disabled group has to keep the scene's own color,
        // checked next.
        EXPECT_EQ(
            button->palette().color(QPalette::Active, QPalette::ButtonText), Color::destructiveRed.resolved(scheme));
        button->setEnabled(false);
        EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText),
            scene.color(QPalette::Disabled, QPalette::ButtonText));
        // What the style draws: grey text, nothing red.
        const QImage image = button->grab().toImage();
        // A lean of up to 40 is let through, so a slight tint doesn't count as red.
        EXPECT_EQ(test::countPixels(image, [](QRgb pixel) { return redLean(pixel) > 40; }), 0);
        // Keeps the check above from passing on a button that drew no text at all.
        EXPECT_GT(test::countPixels(image, test::opaque(scene.color(QPalette::Disabled, QPalette::ButtonText))), 0);
    }
}

TEST(DestructiveButton, FollowsASchemeChangeInEveryState)
{
    QWidget window;
    window.setPalette(schemePalette(ColorScheme::light));
    auto* button = new DestructiveButton(QStringLiteral("Reset Data…"), &window);
    // Disabled before the scheme changes, so the new colors must reach every state and not just
    // the one in use.
    button->setEnabled(false);
    const QPalette dark = schemePalette(ColorScheme::dark);
    window.setPalette(dark);
    EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText),
        dark.color(QPalette::Disabled, QPalette::ButtonText));
    // The red for the enabled states must be resolved again for dark, even though the button is
    // disabled and isn't showing it.
    EXPECT_EQ(button->palette().color(QPalette::Inactive, QPalette::ButtonText),
        Color::destructiveRed.resolved(ColorScheme::dark));
}

class KitButtonsTest : public ::testing::Test {
protected:
    KitEnvironment kit;
};

TEST_F(KitButtonsTest, ThePrimaryButtonsDisabledLookComesAndGoesAtOnce)
{
    PrimaryButton button(kit, {.title = QStringLiteral("Calibrate")});
    button.setEnabled(false);
    // Read straight after the change, with no events run in between, so a look that faded in would
    // fail. The two expected looks differ only in the last argument, which follows the enabled
    // state.
    EXPECT_EQ(button.shownLook(), primaryButtonLook(true, false, false, false));
    button.setEnabled(true);
    EXPECT_EQ(button.shownLook(), primaryButtonLook(true, false, false, true));
}

// Each kit button with hover, and how to ask it whether it shows hover.
struct HoverButton {
    const char* name;
    // The button is made as a child of the given window, which then owns it.
    std::function<QAbstractButton*(const KitEnvironment&, QWidget*)> make;
    // Casts back to the type that the same row's make returned, so the two functions of a row must
    // stay in step.
    std::function<bool(QAbstractButton*)> hovering;
};

TEST_F(KitButtonsTest, HoverAfterAnEnabledChangeIsWhereThePointerReallyIs)
{
    const HoverButton buttons[] = {
        {"primary button",
            [](const KitEnvironment& environment, QWidget* parent) {
                return new PrimaryButton(environment, {.title = QStringLiteral("Calibrate")}, parent);
            },
            [](QAbstractButton* button) { return static_cast<PrimaryButton*>(button)->isHovering(); }},
        {"text button",
            [](const KitEnvironment&, QWidget* parent) {
                return new TextButton(QStringLiteral("Back"), TextButtonStyle::plain, parent);
            },
            [](QAbstractButton* button) { return static_cast<TextButton*>(button)->isHovering(); }},
        {"settings button",
            [](const KitEnvironment& environment, QWidget* parent) {
                return new SettingsToolbarButton(environment, parent);
            },
            [](QAbstractButton* button) { return static_cast<SettingsToolbarButton*>(button)->isHovering(); }},
    };
    for (const HoverButton& row : buttons) {
        SCOPED_TRACE(row.name);
        // A fresh window for each row, so no hover or position carries over from the previous
        // button.
        QWidget window;
        window.resize(400, 120);
        QAbstractButton* button = row.make(kit, &window);
        button->resize(button->sizeHint());
        const QPoint here(20, 20);
        // The pointer rests at the button's center in its first place, x = 20 + half its width.
        // With its left edge at 220, a button narrower than 400 no longer covers that point.
        const QPoint away(220, 60);
        button->move(here);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Starts outside the button, so that the next move enters it.
        QTest::mouseMove(&window, QPoint(5, 5));
        QTest::mouseMove(button, button->rect().center());
        // Without hover to begin with, the checks below would prove nothing.
        ASSERT_TRUE(row.hovering(button));

        // Moved out from under the still pointer while disabled: no hover when enabled again.
        button->setEnabled(false);
        // The test sends no mouse event after this move, so the button can't rely on one to
        // correct its hover state when it is enabled again.
        button->move(away);
        button->setEnabled(true);
        EXPECT_FALSE(row.hovering(button));

        // Moved under the still pointer while disabled: the pointer is over it, so it hovers.
        button->setEnabled(false);
        button->move(here);
        button->setEnabled(true);
        EXPECT_TRUE(row.hovering(button));

        // Disabled, nothing hovers, wherever the pointer is.
        button->setEnabled(false);
        // The button still lies under the pointer here, so being disabled is the only reason not
        // to hover.
        EXPECT_FALSE(row.hovering(button));
    }
}

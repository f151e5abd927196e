/*
 * Checks the toggle switch and the text button, first through functions that turn state into
 * geometry and colours, then through real widgets. The switch is described by a knob position from
 * 0 for off to 1 for on, which both its layout and its colours take. The widget tests drive it
 * with mouse, keyboard and setChecked, and read the result from its state, its accessible
 * interface and its rendered pixels.
 */
#include "app/ui_kit/ToggleSwitch.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/TextButton.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace stelvane;

TEST(ToggleSwitchLayout, TitleLeadsTheTrackTrailsAndTheKnobTravelsInsideIt)
{
    // The bounds do not start at the origin, so a layout that forgets the offset fails. With an
    // inset of 2 the title starts at 12 and the track ends at 348.
    const QRectF bounds(10, 20, 340, 30);
    const ToggleSwitchLayout off = toggleSwitchLayout(QStringLiteral("Launch Stelvane at login"), bounds, 0);
    const ToggleSwitchLayout on = toggleSwitchLayout(QStringLiteral("Launch Stelvane at login"), bounds, 1);

    EXPECT_EQ(off.title.left(), bounds.left() + 2);
    EXPECT_EQ(off.track.right(), bounds.right() - 2);
    EXPECT_EQ(off.track.center().y(), bounds.center().y());
    EXPECT_LT(off.title.right(), off.track.left());
    // The knob keeps 2 points from the track's end in both states.
    EXPECT_EQ(off.knob.left(), off.track.left() + 2);
    EXPECT_EQ(on.knob.right(), on.track.right() - 2);
    EXPECT_TRUE(off.track.contains(off.knob) && on.track.contains(on.knob));
    // The natural width holds the whole title, the gap and the track.
    EXPECT_GE(off.naturalSize.width(), off.title.width() + 12 + off.track.width());

    // Too narrow a row gives up the title, never the track.
    const ToggleSwitchLayout narrow = toggleSwitchLayout(QStringLiteral("Launch"), QRectF(0, 0, 40, 30), 0);
    // The insets leave 36 of the 40 points and the track takes 32. The remaining 4 are less than
    // the gap of 12, so the title's width must stop at 0 instead of going negative.
    EXPECT_EQ(narrow.title.width(), 0);
    EXPECT_EQ(narrow.track.width(), 32);
}

TEST(ToggleSwitchColors, TrackBlendsFromOffToTheAccentAndNonsenseReadsAsOff)
{
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        EXPECT_EQ(toggleSwitchColors(0, scheme).track, Color::quaternaryLabel.resolved(scheme));
        EXPECT_EQ(toggleSwitchColors(1, scheme).track, Color::accentTeal.resolved(scheme));
        // Comparisons with NaN are false, so a plain range check could let it through into the
        // blend. It has to end up as off.
        EXPECT_EQ(toggleSwitchColors(std::numeric_limits<qreal>::quiet_NaN(), scheme).track,
            Color::quaternaryLabel.resolved(scheme));
        // A position above 1 is held at 1.
        EXPECT_EQ(toggleSwitchColors(7, scheme).track, Color::accentTeal.resolved(scheme));
    }
}

class ToggleSwitchTest : public ::testing::Test {
protected:
    // Must stay declared before the toggle: members are built in this order and destroyed in
    // reverse, and the toggle is given the kit when it is built.
    KitEnvironment kit;
    ToggleSwitch toggle{kit, QStringLiteral("Keep Stelvane in the tray only")};
};

TEST_F(ToggleSwitchTest, TheUserTogglesItAndOnlyTheUserCausesClicked)
{
    toggle.resize(340, toggle.sizeHint().height());
    toggle.show();
    // The toggle is visible, where the knob would otherwise slide, and the test reads the end
    // position straight after the click.
    kit.reduceMotion().setOn(true);
    QSignalSpy clicked(&toggle, &QAbstractButton::clicked);

    // The title answers a click as well as the track.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(10, toggle.height() / 2));
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.knobPosition(), 1);
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    // Two entries must exist before they are indexed below.
    ASSERT_EQ(clicked.size(), 2);
    // The signal carries the state after the toggle: on for the mouse click, then off for the
    // space key.
    EXPECT_EQ(clicked.at(0).at(0).toBool(), true);
    EXPECT_EQ(clicked.at(1).at(0).toBool(), false);

    // Setting the state from code leaves the count at 2, so a listener on clicked hears from the
    // user alone.
    toggle.setChecked(true);
    EXPECT_EQ(clicked.size(), 2);

    toggle.setEnabled(false);
    // The click must leave the disabled switch on, as the code set it above.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
    EXPECT_TRUE(toggle.isChecked());
}

TEST_F(ToggleSwitchTest, TheKnobSlidesOnScreenAndJumpsOffScreen)
{
    // Not shown yet, so the knob is at its end without a call to finishTransition.
    toggle.setChecked(true);
    EXPECT_EQ(toggle.knobPosition(), 1);

    toggle.show();
    toggle.setChecked(false);
    // Read right after the change, the knob is still under way from 1 to 0.
    EXPECT_GT(toggle.knobPosition(), 0);
    toggle.finishTransition();
    EXPECT_EQ(toggle.knobPosition(), 0);
}

TEST_F(ToggleSwitchTest, ReadsAsACheckBoxWithItsTitleAndState)
{
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::CheckBox);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Keep Stelvane in the tray only"));
    EXPECT_TRUE(element->state().checkable);
    EXPECT_FALSE(element->state().checked);
    // The interface obtained before the change must report the new state.
    toggle.setChecked(true);
    EXPECT_TRUE(element->state().checked);
}

TEST_F(ToggleSwitchTest, DrawsTheAccentTrackWhenOn)
{
    toggle.resize(toggle.sizeHint());
    // The widget is not on screen, so the knob and track are already in their final state when
    // rendered.
    toggle.setChecked(true);
    const QImage on = test::renderOnClear(toggle, ColorScheme::dark);
    // Counts exact colour matches. The limit is a low floor, since the knob covers part of the
    // track and smoothed edges give mixed colours.
    EXPECT_GT(test::countPixels(on, test::opaque(Color::accentTeal.resolved(ColorScheme::dark))), 100);
    toggle.setChecked(false);
    const QImage off = test::renderOnClear(toggle, ColorScheme::dark);
    EXPECT_EQ(test::countPixels(off, test::opaque(Color::accentTeal.resolved(ColorScheme::dark))), 0);
}

TEST(TextButton, PlainOrLinkWithPressAndDisabledOpacityAndItsRole)
{
    const ColorScheme scheme = ColorScheme::light;
    EXPECT_EQ(
        textButtonColors(TextButtonStyle::plain, false, true, scheme).title, Color::primaryLabel.resolved(scheme));
    EXPECT_EQ(textButtonColors(TextButtonStyle::link, false, true, scheme).title, Color::accentTeal.resolved(scheme));
    EXPECT_EQ(textButtonColors(TextButtonStyle::link, true, true, scheme).opacity, 0.6);
    // Both pressed and disabled: the disabled opacity of 0.45 wins over the pressed 0.6, and the
    // two are not multiplied.
    EXPECT_EQ(textButtonColors(TextButtonStyle::plain, true, false, scheme).opacity, 0.45);

    TextButton link(QStringLiteral("Open Notification Settings"), TextButtonStyle::link);
    TextButton back(QStringLiteral("Back"), TextButtonStyle::plain);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&link)->role(), QAccessible::Link);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&back)->role(), QAccessible::Button);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&back)->text(QAccessible::Name), QStringLiteral("Back"));
    QSignalSpy clicked(&back, &QAbstractButton::clicked);
    // Without a position, mouseClick aims at the widget's centre, so the button first needs its
    // proper size.
    back.resize(back.sizeHint());
    QTest::mouseClick(&back, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 1);
}

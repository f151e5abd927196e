/*
 * Checks the status pill in two stages: the plain functions that turn a connection state into
 * symbol, title, colour and help, and then the widget that shows them. The widget tests drive the
 * pill through setState and read the result back as size, accessible text, tooltip and pixels.
 * Title and help have to agree wherever they appear, so the same wording is expected from the
 * look, from the accessibility interface and from the tooltip.
 */
#include "app/ui_kit/ConnectionStatusPill.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace stelvane;

TEST(ConnectionPillLook, EachStateHasItsSymbolTitleColourAndHelp)
{
    struct Row {
        AppConnectionState state;
        const char* symbol;
        const char* title;
        quint32 light;
        quint32 dark;
        QString help;
    };
    // Colour alone does not tell the states apart: calibrating and monitoring share one pair, and
    // disconnected, paused and error share another, so symbol and title carry the difference. The
    // two error rows show that the help is the given message unchanged, even when it is empty.
    const Row rows[] = {
        {AppConnectionState::disconnected(), "headphones", "Disconnected", 0x666666, 0xA6A6A6,
            QStringLiteral("No head-tracking headset is sending motion to this computer.")},
        {AppConnectionState::ready(), "checkmark.circle.fill", "Connected", 0x278553, 0x5CCB8A,
            QStringLiteral("Headset connected. Ready to start monitoring.")},
        {AppConnectionState::calibrating(), "scope", "Calibrating", 0x007C7A, 0x3CCBC0,
            QStringLiteral("Learning your upright position.")},
        {AppConnectionState::monitoring(), "waveform", "Monitoring", 0x007C7A, 0x3CCBC0,
            QStringLiteral("Monitoring your posture silently.")},
        {AppConnectionState::warning(), "exclamationmark.triangle.fill", "Posture check", 0xB5610F, 0xF0A04B,
            QStringLiteral("You have been looking down — sit up when you can.")},
        {AppConnectionState::paused(), "pause.circle.fill", "Paused", 0x666666, 0xA6A6A6,
            QStringLiteral("Monitoring is paused.")},
        {AppConnectionState::error(QStringLiteral("Motion access was denied.")), "exclamationmark.octagon.fill",
            "Unavailable", 0x666666, 0xA6A6A6, QStringLiteral("Motion access was denied.")},
        {AppConnectionState::error(QString()), "exclamationmark.octagon.fill", "Unavailable", 0x666666, 0xA6A6A6,
            QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        const ConnectionPillLook look = connectionPillLook(row.state);
        EXPECT_EQ(look.symbol, QLatin1String(row.symbol));
        EXPECT_EQ(look.title, QLatin1String(row.title));
        EXPECT_EQ(look.color, Color::dynamic(row.light, row.dark));
        EXPECT_EQ(look.help, row.help);
        // The system secondary colour of the design is the secondary label.
        if (row.light == 0x666666) {
            EXPECT_EQ(look.color, Color::secondaryLabel);
        }
        const AccessibleText spoken = connectionPillAccessibleText(row.state);
        // The spoken label stays "Status" in each state; the title is its value and the help its
        // hint.
        EXPECT_EQ(spoken, (AccessibleText{QStringLiteral("Status"), look.title, look.help}));
    }
}

TEST(ConnectionPillLook, ADisconnectedSourceOtherThanAHeadsetIsNamedInTheHelp)
{
    // The second argument names the source. It replaces the headset sentence only while
    // disconnected, and the name is put into the sentence as it stands.
    const QString tracker = QStringLiteral("the head tracker on 127.0.0.1:4242");
    EXPECT_EQ(connectionPillLook(AppConnectionState::disconnected(), tracker).help,
        QStringLiteral("No head motion is coming from the head tracker on 127.0.0.1:4242."));
    EXPECT_EQ(connectionPillAccessibleText(AppConnectionState::disconnected(), tracker).hint,
        QStringLiteral("No head motion is coming from the head tracker on 127.0.0.1:4242."));
    // Every other state says the same whatever sends the motion.
    EXPECT_EQ(
        connectionPillLook(AppConnectionState::ready(), tracker), connectionPillLook(AppConnectionState::ready()));
}

class ConnectionStatusPillTest : public ::testing::Test {
protected:
    // Built before each test body and destroyed after it, so it outlives the pills, which are
    // locals of the tests.
    KitEnvironment kit;
};

TEST_F(ConnectionStatusPillTest, IconOnlyDropsTheTitleButStillSaysIt)
{
    ConnectionStatusPill pill(kit);
    pill.setState(AppConnectionState::monitoring());
    // Taken before the switch to icon only, so that both sizes belong to the same state and differ
    // by the title alone.
    const QSize full = pill.sizeHint();
    pill.setIconOnly(true);
    const QSize iconOnly = pill.sizeHint();
    // Symbol 10 wide, padding 6 each side.
    EXPECT_EQ(iconOnly.width(), 22);
    EXPECT_EQ(iconOnly.height(), full.height());
    EXPECT_GT(full.width(), iconOnly.width() + 40);

    // Qt keeps this interface for as long as the pill exists, so the same pointer can be asked
    // again after the state changes.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&pill);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Status"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("Monitoring"));
    EXPECT_EQ(element->text(QAccessible::Description), QStringLiteral("Monitoring your posture silently."));
    // The pill is one element to a screen reader; symbol and title are not offered as separate
    // children.
    EXPECT_EQ(element->childCount(), 0);

    // The pill is still icon only here, so the new title can reach the user only through the
    // accessible value.
    pill.setState(AppConnectionState::warning());
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("Posture check"));
}

TEST_F(ConnectionStatusPillTest, ErrorMessagesArePlainText)
{
    ConnectionStatusPill pill(kit);
    pill.setState(AppConnectionState::error(QString()));
    EXPECT_TRUE(pill.toolTip().isEmpty());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&pill)->text(QAccessible::Description).isEmpty());

    // Tags, an ampersand and quotes are all in the message, since Qt tooltips treat text that
    // looks like HTML as rich text. The description is not rendered that way and has to hold the
    // raw message.
    const QString markup = QStringLiteral("<b>Device</b> & <a href=\"x\">link</a>");
    pill.setState(AppConnectionState::error(markup));
    // The tooltip renders as the message itself, not as markup.
    QTextDocument shown;
    shown.setHtml(pill.toolTip());
    EXPECT_EQ(shown.toPlainText(), markup);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&pill)->text(QAccessible::Description), markup);

    // Moving on from the error must replace the tooltip and leave nothing of the message behind.
    pill.setState(AppConnectionState::paused());
    EXPECT_EQ(pill.toolTip(), QStringLiteral("Monitoring is paused."));
}

TEST_F(ConnectionStatusPillTest, PaintsInTheStateColour)
{
    ConnectionStatusPill pill(kit);
    pill.setState(AppConnectionState::ready());
    pill.resize(pill.sizeHint());
    const QImage image = test::renderOnClear(pill, ColorScheme::dark);
    const QColor green(0x5C, 0xCB, 0x8A);
    // Title and symbol in the colour, lightened just enough to read on the pill's own fill.
    const QColor ink = connectionPillInk(connectionPillLook(AppConnectionState::ready()), ColorScheme::dark);
    // The ink may differ from the state colour in lightness but not in hue, and it may only get
    // lighter in the dark scheme.
    EXPECT_NEAR(ink.hueF(), green.hueF(), 0.02);
    EXPECT_GE(ink.lightnessF(), green.lightnessF());
    EXPECT_GT(test::countPixels(image, test::opaque(ink)), 10);
    // Inside the border, the fill is the colour at 0.14.
    const QColor fill = image.pixelColor(4, image.height() / 2);
    // On a clear background the fill's opacity can be read straight from the alpha. The border
    // check below stacks both layers: 1 - 0.7 * 0.86 = 0.398.
    EXPECT_NEAR(fill.alphaF(), 0.14, 0.01);
    EXPECT_NEAR(fill.redF(), green.redF(), 0.02);
    EXPECT_NEAR(fill.greenF(), green.greenF(), 0.02);
    // The border, the colour at 0.3, lies over the fill.
    EXPECT_NEAR(image.pixelColor(image.width() / 2, 0).alphaF(), 1 - (1 - 0.3) * (1 - 0.14), 0.01);
}

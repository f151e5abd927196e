/*
 * Pins the score explanation from its wording up to the popup that shows it. Bands, paragraph and
 * layout are checked as plain functions first; the view test then uses the same layout to work out
 * where dots must be painted and how tall the accessible rows must be. The popup tests share a
 * fixture with a real, exposed window, because they depend on screen positions and on how clicks
 * are delivered while a popup is open.
 */
#include "app/ui_kit/ScoreExplainer.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/TypeRamp.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace stelvane;

TEST(ScoreExplainerContent, BandsAreTheSharedRuleInOrderWithTheirTexts)
{
    const std::vector<ScoreExplainerBand> bands = scoreExplainerBands();
    // The order runs from best to worst. The limits agree with the ring's colours: 80 is the first
    // green score, 55 the first blue one, and anything below is orange.
    const std::vector<ScoreExplainerBand> expected = {
        {QStringLiteral("80% and up"), QStringLiteral("Mostly upright"), Color::goodGreen},
        {QStringLiteral("55\u201379%"), QStringLiteral("Finding your balance"), Color::scoreBlue},
        {QStringLiteral("Under 55%"), QStringLiteral("Lots of looking down \u2014 a reset helps"),
            Color::cautionOrange},
    };
    EXPECT_EQ(bands, expected);
    EXPECT_EQ(scoreExplainerRowText(bands[1]).name, QStringLiteral("55\u201379%, Finding your balance"));
    // Just the opening and the close of the paragraph are fixed, so the sentences between them can
    // be reworded without touching this test.
    EXPECT_TRUE(scoreExplainerParagraph().startsWith(QStringLiteral("Your score is the share of monitored time")));
    EXPECT_TRUE(scoreExplainerParagraph().endsWith(QStringLiteral("a short session counts as much as a long one.")));
}

TEST(ScoreExplainerContent, TheParagraphWrapsInTheColumnAndTheHeightFollows)
{
    // 288 is the column the popup offers: its width of 320 less 16 of padding on both sides.
    const ScoreExplainerLayout wide = scoreExplainerLayout(288);
    const qreal line = QFontMetricsF(TypeRamp::font(TextStyle::callout)).lineSpacing();
    EXPECT_DOUBLE_EQ(wide.paragraph.width(), 288);
    EXPECT_GE(wide.paragraphText.lineCount(), 3);
    // Allows one point per line, since a laid-out line may be rounded differently from the font's
    // own line spacing.
    EXPECT_NEAR(wide.paragraph.height(), wide.paragraphText.lineCount() * line, wide.paragraphText.lineCount());
    // Title, 12, paragraph, 12, rows 4 apart; the rows end the column.
    EXPECT_DOUBLE_EQ(wide.paragraph.top(), wide.title.bottom() + 12);
    // Stops the test here if a row is missing, before the indexing below reads past the end.
    ASSERT_EQ(wide.rows.size(), 3U);
    EXPECT_DOUBLE_EQ(wide.rows[0].bounds.top(), wide.paragraph.bottom() + 12);
    EXPECT_DOUBLE_EQ(wide.rows[1].bounds.top(), wide.rows[0].bounds.bottom() + 4);
    EXPECT_DOUBLE_EQ(wide.size.height(), wide.rows[2].bounds.bottom());
    for (const auto& row : wide.rows) {
        EXPECT_EQ(row.dot.size(), QSizeF(8, 8));
        EXPECT_DOUBLE_EQ(row.dot.center().y(), row.bounds.center().y());
        EXPECT_LE(row.meaning.right(), 288);
    }

    // A narrower column takes more lines, and the explainer grows with them.
    const ScoreExplainerLayout narrow = scoreExplainerLayout(160);
    EXPECT_GT(narrow.paragraphText.lineCount(), wide.paragraphText.lineCount());
    EXPECT_GT(narrow.size.height(), wide.size.height());
}

TEST(ScoreExplainerView, DotsInTheDarkAppearanceAndOneElementPerRow)
{
    ScoreExplainer explainer;
    explainer.resize(288, explainer.heightForWidth(288));
    explainer.show();
    const QImage image = test::renderOnClear(explainer, ColorScheme::dark);
    // Computed for the same width the widget was given, so these coordinates can be used directly
    // on the rendered image.
    const ScoreExplainerLayout layout = scoreExplainerLayout(288);
    const quint32 dots[] = {0x5CCB8A, 0x6CB8E6, 0xF0A04B};
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(image.pixelColor(layout.rows[index].dot.center().toPoint()), Color::fromRgb(dots[index]));
    }

    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&explainer);
    ASSERT_NE(element, nullptr);
    // Five children: the title, the paragraph and three rows. The loop below adds 2 to skip the
    // first two.
    ASSERT_EQ(element->childCount(), 5);
    EXPECT_EQ(element->child(0)->text(QAccessible::Name), QStringLiteral("How your score works"));
    EXPECT_EQ(element->child(1)->text(QAccessible::Name), scoreExplainerParagraph());
    const char* rows[] = {"80% and up, Mostly upright", "55\u201379%, Finding your balance",
        "Under 55%, Lots of looking down \u2014 a reset helps"};
    for (int index = 0; index < 3; ++index) {
        QAccessibleInterface* row = element->child(index + 2);
        EXPECT_EQ(row->text(QAccessible::Name), QString::fromUtf8(rows[index]));
        // A row is a leaf, so its dot and its two texts are not announced separately.
        EXPECT_EQ(row->childCount(), 0);
        // Fractional bounds grow outwards to whole pixels: a row from 10.4 to 30.2 would be 31 -
        // 10 = 21 high.
        EXPECT_EQ(row->rect().height(),
            qCeil(layout.rows[static_cast<std::size_t>(index)].bounds.bottom())
                - qFloor(layout.rows[static_cast<std::size_t>(index)].bounds.top()));
    }
}

// Shows a ScoreExplainerButton at the top of a 400 by 300 window and waits until the window is
// exposed, so that tests can click it and compare screen positions at once.
class ScoreExplainerButtonTest : public ::testing::Test {
protected:
    ScoreExplainerButtonTest()
    {
        auto* layout = new QVBoxLayout(&window);
        button = new ScoreExplainerButton(kit);
        // Adding the button to the layout makes it a child of the window, which then owns and
        // deletes it; the raw pointer below is just a handle.
        layout->addWidget(button);
        // The stretch pushes the button to the top and leaves empty window beneath it for the
        // click outside the popup.
        layout->addStretch();
        window.resize(400, 300);
        window.show();
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Clicks sent to the window handle use the window's coordinates, not the button's.
    QPoint buttonCentreInWindow() const { return button->mapTo(&window, button->rect().center()); }

    // Declared before the window so that it is destroyed after it: the button was built with this
    // kit and dies with the window.
    KitEnvironment kit;
    QWidget window;
    ScoreExplainerButton* button = nullptr;
};

TEST_F(ScoreExplainerButtonTest, OpensAPopupOfTheExplainerWidthUnderTheButton)
{
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description),
        QStringLiteral("Explains what the posture score measures"));
    // The spy has to be in place before the click, or the signal sent on opening would be missed.
    QSignalSpy presented(button, &ScoreExplainerButton::presentedChanged);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isPresented());
    ScoreExplainerPopup* popup = button->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(presented.size(), 1);
    EXPECT_EQ(popup->width(), 320);
    // The explainer is 288 wide inside 16 of padding, and as tall as its text needs.
    EXPECT_EQ(popup->explainer()->geometry(), QRect(16, 16, 288, popup->explainer()->heightForWidth(288)));
    EXPECT_EQ(popup->height(), popup->explainer()->heightForWidth(288) + 32);
    // For whole numbers, above y - 1 means y or further down: the popup may touch the button's
    // lower edge but not cover it.
    EXPECT_GT(popup->geometry().top(), button->mapToGlobal(QPoint(0, button->height())).y() - 1);
}

TEST_F(ScoreExplainerButtonTest, ASecondClickOnTheButtonCloses)
{
    QSignalSpy presented(button, &ScoreExplainerButton::presentedChanged);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isPresented());
    // This click is delivered straight to the button widget and bypasses the popup, so it tests
    // the button's own toggle.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isPresented());
    // One signal for opening and one for closing; the argument carries the new state, false at the
    // end.
    ASSERT_EQ(presented.size(), 2);
    EXPECT_FALSE(presented.last().first().toBool());
    // And opens again on the next.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isPresented());
}

TEST_F(ScoreExplainerButtonTest, AClickOnTheButtonThroughTheOpenPopupClosesWithoutReopening)
{
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isPresented());
    // Through the window system, as a real click arrives: the open popup takes it first.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, buttonCentreInWindow());
    // Runs whatever the click left queued, so a popup that closed and then opened again would be
    // noticed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->isPresented());

    // A click elsewhere closes it too, and the button opens it again afterwards.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isPresented());
    // Near the bottom right corner, over the stretch and clear of the button.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(380, 280));
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->isPresented());
    // The first click after an outside close must open the popup, not be swallowed as part of that
    // close.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, buttonCentreInWindow());
    EXPECT_TRUE(button->isPresented());
}

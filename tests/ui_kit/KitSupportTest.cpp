/*
 * Checks the helpers that the kit's widgets share: accessible descriptions, tool tip and wrapped
 * text, the painter's pixel ratio and animations, and the settings button that uses several of
 * them. Most tests build a small widget or object, apply one helper and read the result back
 * through Qt's own interfaces. Animations are started with real durations, but no test waits for
 * them: they are landed by a call or by switching reduce motion on. The accessibility tests hold
 * on to one element while the widget changes, so they also show that answers are read live.
 */
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/KitText.h"
#include "app/ui_kit/SettingsToolbarButton.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace stelvane;

TEST(Accessibility, OneElementWithNameValueAndHint)
{
    QWidget widget;
    // A child label would normally appear as an accessible child. Describing the widget makes it a
    // single element, so the count below must be 0.
    new QLabel(QStringLiteral("inner"), &widget);
    Accessibility::describe(widget,
        {.name = QStringLiteral("Score"), .value = QStringLiteral("88 percent"), .hint = QStringLiteral("Today")},
        QAccessible::Indicator);
    // Qt keeps and owns the interface, so the test never deletes it.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&widget);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Indicator);
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Score"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("88 percent"));
    EXPECT_EQ(element->text(QAccessible::Description), QStringLiteral("Today"));

    // Later changes read back through the same element.
    Accessibility::describe(
        widget, {.name = QStringLiteral("Score"), .value = QStringLiteral("No score yet")}, QAccessible::Indicator);
    // The second description replaces the first as a whole. It gives no hint, so the earlier
    // "Today" must be gone too.
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("No score yet"));
    EXPECT_TRUE(element->text(QAccessible::Description).isEmpty());
}

TEST(Accessibility, AHiddenChildAndWhatItHoldsAreLeftOutOfItsParentsElement)
{
    // A plain container with a title, a painted decoration holding a label of its own, and a
    // button; the decoration hides itself when it is made, as kit widgets do.
    QWidget container;
    // The order in which the children are made is the order they are listed in: title, decoration,
    // button.
    new QLabel(QStringLiteral("Title"), &container);
    auto* decoration = new QWidget(&container);
    new QLabel(QStringLiteral("Inside"), decoration);
    auto* button = new QPushButton(QStringLiteral("Go"), &container);
    Accessibility::setHidden(*decoration);
    EXPECT_TRUE(Accessibility::isHidden(*decoration));

    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&container);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Client); // as Qt's own element of a plain widget
    // Asks the element afresh on each call, so it can be used both before and after the decoration
    // is shown again.
    const auto childNames = [element] {
        QStringList names;
        for (int i = 0; i < element->childCount(); ++i) {
            names.append(element->child(i)->text(QAccessible::Name));
        }
        return names;
    };
    // "Inside" is missing as well, because hiding a widget hides what it holds.
    EXPECT_EQ(childNames(), (QStringList{QStringLiteral("Title"), QStringLiteral("Go")}));
    // Indexes count only the children that are listed, so the button, third among the widgets,
    // comes at 1. Index and child lookups must agree, or assistive technology would land on the
    // wrong element.
    EXPECT_EQ(element->indexOfChild(QAccessible::queryAccessibleInterface(button)), 1);
    EXPECT_EQ(element->indexOfChild(QAccessible::queryAccessibleInterface(decoration)), -1);
    // Two children are listed, at 0 and 1, so 2 is past the end and gives null.
    EXPECT_EQ(element->child(2), nullptr);

    // Shown again, it is back in its place; the same element reads the change.
    Accessibility::setHidden(*decoration, false);
    // The empty name is the decoration itself. Its label stays below it and isn't listed at this
    // level.
    EXPECT_EQ(childNames(), (QStringList{QStringLiteral("Title"), QString(), QStringLiteral("Go")}));
    EXPECT_EQ(element->indexOfChild(QAccessible::queryAccessibleInterface(button)), 2);
}

TEST(KitText, ToolTipsThatLookLikeMarkupAreEscaped)
{
    struct Row {
        const char* name;
        QString text;
    };
    const Row rows[] = {
        {"plain", QStringLiteral("Monitoring is paused.")},
        {"tags", QStringLiteral("<b>bold</b> claim")},
        {"entity", QStringLiteral("&lt; is not <")},
        {"empty", QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString tip = plainToolTip(row.text);
        // Qt guesses whether a tool tip is markup. If it would treat the tip as markup, what it
        // renders must read as the original text; otherwise the tip must be that text unchanged.
        // So "&lt; is not <" must show its entity as typed.
        if (Qt::mightBeRichText(tip)) {
            QTextDocument shown;
            shown.setHtml(tip);
            EXPECT_EQ(shown.toPlainText(), row.text);
        } else {
            EXPECT_EQ(tip, row.text);
        }
    }
    EXPECT_EQ(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_R)), QStringLiteral("Ctrl+R"));
}

TEST(KitText, ALineLimitCutsOnlyTextThatNeedsMoreLines)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const QString text = QStringLiteral("stretch ").repeated(40).trimmed();
    const WrappedText free(text, font, 300);
    // Makes sure the limit of 4 really cuts. With fewer lines the last row would test nothing.
    ASSERT_GT(free.lineCount(), 5);
    struct Row {
        const char* name;
        int limit;
        int lines;
    };
    // A limit of 0 means no limit. The others are taken from the measured line count, so the table
    // doesn't depend on exact font metrics.
    const Row rows[] = {
        {"no limit", 0, free.lineCount()},
        {"room to spare", free.lineCount() + 1, free.lineCount()},
        {"exactly its lines", free.lineCount(), free.lineCount()},
        {"cut", 4, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WrappedText limited(text, font, 300, Qt::AlignLeft, row.limit);
        EXPECT_EQ(limited.lineCount(), row.lines);
        if (row.lines == free.lineCount()) {
            // A limit that cuts nothing must leave the size exactly as it was.
            EXPECT_EQ(limited.size(), free.size());
        } else {
            EXPECT_LT(limited.size().height(), free.size().height());
            // Cut text takes the whole width it was given, while uncut text may report less.
            EXPECT_EQ(limited.size().width(), 300);
        }
    }
}

// Records the ratio its painter reports to the kit.
class RatioProbe : public QWidget {
public:
    // Stays 0 until a paint happens, so a render that never reached the widget fails both checks.
    qreal seen = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        seen = painterPixelRatio(painter);
    }
};

TEST(KitGeometry, AWidgetRenderedIntoASharperImageSeesItsRatio)
{
    RatioProbe probe;
    probe.resize(20, 20);
    // The widget's own screen is at 1; the image is at 2.
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // 40 pixels at a ratio of 2 cover 20 units, the size of the widget.
    image.setDevicePixelRatio(2);
    // Rendering paints before it returns, so the ratio can be read on the next line.
    probe.render(&image);
    EXPECT_EQ(probe.seen, 2);
    QImage plain(20, 20, QImage::Format_ARGB32_Premultiplied);
    // The same probe goes back to 1, so the ratio comes from the image being painted and isn't
    // remembered.
    probe.render(&plain);
    EXPECT_EQ(probe.seen, 1);
}

TEST(KitAnimation, JumpsToItsEndUnderReduceMotion)
{
    // Declared before the animation that points to it, so it is destroyed after it.
    ReduceMotion reduceMotion;
    KitAnimation animation(&reduceMotion);
    QSignalSpy values(&animation, &KitAnimation::valueChanged);

    animation.animateTo(1, std::chrono::milliseconds(500), QEasingCurve::InOutQuad);
    // No event loop runs between these lines, so the animation can't finish by itself before the
    // next step.
    EXPECT_TRUE(animation.isRunning());
    animation.jumpToEnd();
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(animation.value(), 1);

    // Switching reduce motion on finishes what runs; later starts land at once.
    animation.animateTo(0, std::chrono::milliseconds(500), QEasingCurve::InOutQuad);
    EXPECT_TRUE(animation.isRunning());
    reduceMotion.setOn(true);
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(animation.value(), 0);
    animation.animateTo(0.5, std::chrono::milliseconds(500), QEasingCurve::InOutQuad);
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(animation.value(), 0.5);
    // Listeners must hear of a jump too, or a view would keep drawing the old value.
    EXPECT_EQ(values.last().at(0).toReal(), 0.5);

    // Motion the design keeps ignores the switch.
    KitAnimation kept(nullptr);
    // A null switch means the animation has nothing to follow, so it runs although reduce motion
    // is on above.
    kept.animateTo(1, std::chrono::milliseconds(500), QEasingCurve::OutCubic);
    EXPECT_TRUE(kept.isRunning());
}

TEST(KitAnimation, FinishingAViewLandsEveryAnimationInIt)
{
    QWidget view;
    auto* child = new QWidget(&view);
    // Its parent is the child and not the view, so finishing has to search below the view's direct
    // children.
    auto* eased = new KitAnimation(nullptr, child);
    eased->animateTo(0.8, std::chrono::milliseconds(500), QEasingCurve::OutCubic);
    // A plain Qt animation, to show that finishing isn't limited to the kit's own class.
    auto* ownFade = new QVariantAnimation(&view);
    ownFade->setStartValue(0.0);
    ownFade->setEndValue(1.0);
    ownFade->setDuration(300);
    ownFade->start();
    auto* pulse = new QVariantAnimation(child);
    pulse->setStartValue(0.0);
    pulse->setEndValue(1.0);
    pulse->setDuration(1600);
    // A loop count of -1 repeats forever, so this one can only be stopped, not brought to an end.
    pulse->setLoopCount(-1);
    pulse->start();
    // Has no parent, so it lies outside the view.
    KitAnimation outside(nullptr);
    outside.animateTo(1, std::chrono::milliseconds(500), QEasingCurve::OutCubic);

    finishAnimations(view);
    EXPECT_FALSE(eased->isRunning());
    // Finished means the target value is reached, not that the animation stopped where it was.
    EXPECT_EQ(eased->value(), 0.8);
    EXPECT_EQ(ownFade->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(ownFade->currentValue().toReal(), 1.0);
    // A pulse has no end: it rests.
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Stopped);
    // Only the view's own animations are touched.
    EXPECT_TRUE(outside.isRunning());
}

TEST(SettingsToolbarButton, AsksForSettingsAndSaysWhatItDoes)
{
    const SettingsToolbarTexts texts = settingsToolbarTexts();
    EXPECT_EQ(texts.title, QStringLiteral("Settings"));
    EXPECT_EQ(texts.symbol, QStringLiteral("gearshape"));

    KitEnvironment kit;
    SettingsToolbarButton button(kit);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Open Stelvane settings (Ctrl+,)"));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Settings"));
    EXPECT_EQ(element->text(QAccessible::Description), QStringLiteral("Opens Stelvane settings"));

    QSignalSpy requested(&button, &SettingsToolbarButton::settingsRequested);
    // The button is sized, shown and exposed before the click, so that it is delivered to a
    // visible widget.
    button.resize(button.sizeHint());
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(requested.size(), 1);
    // Assistive technology presses it the same way.
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // One more than after the click, so a press through the accessible action asks exactly once.
    EXPECT_EQ(requested.size(), 2);
}

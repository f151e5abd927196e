/*
 * Checks the message box version of the dialogs: which answer each way of closing gives, how often
 * it comes and how the texts are shown. A dialog opens without blocking, so each test finds the
 * box among the window's children, closes it as a user would and reads what the callback recorded.
 * Closed boxes are deleted later by a posted event, which the tests run by hand before checking
 * that no box is left.
 */
#include "app/ui_kit/MessageBoxDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace stelvane {
namespace {

// The message holds tags on purpose, so that the plain text checks have markup to work on.
const Confirmation question{
    .title = QStringLiteral("Reset all data?"),
    .message = QStringLiteral("<b>Everything</b> goes."),
    .confirmTitle = QStringLiteral("Reset Everything"),
};

// The box opens without a nested loop, so the test reaches it after confirm returns.
QMessageBox* openBox(QWidget& window)
{
    auto* box = window.findChild<QMessageBox*>();
    // ASSERT can't be used in a function that returns a value, so this records the failure and
    // returns null. Callers must assert on the result before using it.
    EXPECT_TRUE(box);
    if (box) {
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    }
    return box;
}

TEST(MessageBoxDialogsTest, AnswersOnceWithTheButtonThatClosedTheBox)
{
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> close;
        // Only a click on the confirming button gives true. Return gives false, so a stray key
        // press can't confirm the reset.
        bool confirmed;
    } rows[] = {
        {"confirm", [](QMessageBox& box) { box.findChild<QPushButton*>(QStringLiteral("confirm"))->click(); }, true},
        {"cancel", [](QMessageBox& box) { box.findChild<QPushButton*>(QStringLiteral("cancel"))->click(); }, false},
        {"escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"return on the default button", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.show();
        MessageBoxDialogs dialogs;
        // Keeps every answer, so a callback that ran twice would show as two entries.
        std::vector<bool> answers;
        dialogs.confirm(&window, question, [&answers](bool confirmed) { answers.push_back(confirmed); });
        // Opening the box must not answer by itself.
        EXPECT_TRUE(answers.empty());
        QMessageBox* box = openBox(window);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), question.title);
        EXPECT_EQ(box->informativeText(), question.message);

        row.close(*box);
        // No event loop is running to carry out deferred deletions. Without this the closed box
        // could still be found below.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(answers, std::vector<bool>{row.confirmed});
        EXPECT_EQ(window.findChild<QMessageBox*>(), nullptr);
    }
}

// Both lines read markup as written.
void expectPlainTexts(const QMessageBox& box)
{
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    // QMessageBox has no accessor for this label, so it is found by the object name Qt gives it.
    const auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    // Ends only this helper. The calling test goes on with the failure recorded.
    ASSERT_TRUE(informative);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
}

TEST(MessageBoxDialogsTest, TheMessagesAreShownAsPlainText)
{
    QWidget window;
    window.show();
    MessageBoxDialogs dialogs;
    // The answer is empty, as this test only reads the box and never closes it with a button.
    dialogs.confirm(&window, question, {});
    QMessageBox* box = openBox(window);
    ASSERT_TRUE(box);
    expectPlainTexts(*box);
}

TEST(MessageBoxDialogsTest, AnAlertAnswersOnceWhenClosedAndNeverWhenWithdrawn)
{
    const Alert notice{
        .title = QStringLiteral("<i>3</i> sessions imported"), .message = QStringLiteral("<b>Kept</b>.")};
    const struct {
        const char* name;
        // Gets the withdraw function as well as the box, so one row can take the alert away
        // without closing it as a user would.
        std::function<void(QMessageBox&, const DialogPresenting::Withdraw&)> close;
        int answers;
    } rows[] = {
        {"ok", [](QMessageBox& box, const auto&) { box.findChild<QPushButton*>(QStringLiteral("ok"))->click(); }, 1},
        {"escape", [](QMessageBox& box, const auto&) { QTest::keyClick(&box, Qt::Key_Escape); }, 1},
        {"withdrawn", [](QMessageBox&, const auto& withdraw) { withdraw(); }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.show();
        MessageBoxDialogs dialogs;
        int answers = 0;
        const DialogPresenting::Withdraw withdraw = dialogs.alert(&window, notice, [&answers] { ++answers; });
        QMessageBox* box = openBox(window);
        ASSERT_TRUE(box);
        expectPlainTexts(*box);
        EXPECT_EQ(box->text(), notice.title);
        EXPECT_EQ(box->informativeText(), notice.message);
        // An alert has nothing to choose, so it has a single button.
        EXPECT_EQ(box->buttons().size(), 1);

        row.close(*box, withdraw);
        // Also gives a late callback the chance to run before the answers are counted.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(answers, row.answers);
        EXPECT_EQ(window.findChild<QMessageBox*>(), nullptr);
        // Withdrawing a closed alert does nothing.
        withdraw();
    }
}

TEST(MessageBoxDialogsTest, NoAnswerComesOnceTheWindowIsGone)
{
    // Held by pointer so that the window can be destroyed in the middle of the test, while its box
    // is still open.
    auto window = std::make_unique<QWidget>();
    window->show();
    MessageBoxDialogs dialogs;
    int answers = 0;
    dialogs.confirm(window.get(), question, [&answers](bool) { ++answers; });
    window.reset();
    // Runs what the destruction left pending, so an answer arriving late would be counted too.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, 0);
}

} // namespace
} // namespace stelvane

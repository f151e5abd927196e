/*
 * Checks the side that sends an intent to a running copy over D-Bus and prints the reply. A reply
 * passes two gates: its values must have the exact shape of a sentence and a flag, and the
 * sentence must be short, on one line and free of control and direction-changing characters. The
 * last test runs a whole request without a bus and expects an error and an exit status straight
 * away.
 */
#include "app/shell/IntentRequest.h"

#include <gtest/gtest.h>

namespace stelvane {
namespace {

TEST(IntentRequestTest, OnlyOneLineOfPlainTextFromTheNamesOwnerIsShown)
{
    // Showable by itself, as the first row proves, so in the rows that add one character to it
    // that character is the reason for the refusal.
    const QString score = QStringLiteral("Today's posture score is 82%.");
    const struct {
        const char* name;
        QString answer;
        bool shown;
    } rows[] = {
        {"a sentence", score, true},
        {"right-to-left letters", QStringLiteral("\u05D4\u05E6\u05D9\u05D5\u05DF \u05E9\u05DC\u05DA 82%"), true},
        // The marks ICU writes into numbers, percentages and dates.
        {"left-to-right and right-to-left marks", QStringLiteral("\u200F82\u200E%\u200F"), true},
        {"the Arabic letter mark", QStringLiteral("\u061C\u0668\u0662\u066A"), true},
        {"the longest answer", QString(IntentRequest::longestAnswer, u'x'), true},
        {"one character more", QString(IntentRequest::longestAnswer + 1, u'x'), false},
        {"nothing", QString(), false},
        {"a line feed", score + QStringLiteral("\nrm -rf ~"), false},
        {"a terminal escape", QStringLiteral("\x1b]0;owned\x07") + score, false},
        {"a delete", score + QChar(0x7F), false},
        {"a next line", score + QChar(0x85), false},
        {"a line separator", score + QChar(0x2028), false},
        {"a paragraph separator", score + QChar(0x2029), false},
        // Both ends of the embeddings and overrides, and of the isolates.
        {"a left-to-right embedding", QChar(0x202A) + score, false},
        {"a right-to-left override", QStringLiteral("Today's posture score is \u202E%28"), false},
        {"a left-to-right isolate", QChar(0x2066) + score, false},
        {"a pop of the isolate", score + QChar(0x2069), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IntentRequest::isShowable(row.answer), row.shown);
    }
}

// The reply of the running copy: a sentence and whether the intent was refused, nothing else.
TEST(IntentRequestTest, AnAnswerIsExactlyAShowableSentenceAndARefusal)
{
    const QString stopped = QStringLiteral("Posture monitoring stopped.");
    const struct {
        const char* name;
        // Each value keeps its type in the list. QVariant can convert 0 or "false" to a bool, so
        // those rows pass only if the reader checks the type and does not convert.
        QVariantList arguments;
        std::optional<IntentAnswer> answer;
    } rows[] = {
        {"done", {stopped, false}, IntentAnswer::done(stopped)},
        {"refused", {stopped, true}, IntentAnswer::refusal(stopped)},
        {"a sentence alone", {stopped}, std::nullopt},
        {"a third value", {stopped, false, 0}, std::nullopt},
        {"the flag first", {false, stopped}, std::nullopt},
        {"a number for the flag", {stopped, 0}, std::nullopt},
        {"a string for the flag", {stopped, QStringLiteral("false")}, std::nullopt},
        {"bytes for the sentence", {stopped.toUtf8(), false}, std::nullopt},
        {"a sentence that cannot be shown", {QStringLiteral("\x1b[2J") + stopped, false}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty optional means the reply is no answer at all, which is different from an answer
        // that carries a refusal.
        EXPECT_EQ(IntentRequest::readAnswer(row.arguments), row.answer);
    }
}

// Without a session bus the request ends before any event loop could turn, so its caller can
// return the status without waiting for one.
TEST(IntentRequestTest, WithoutASessionBusTheRequestEndsAtOnce)
{
    // Declared before the request because its callbacks hold references to these two.
    QStringList errors;
    bool launched = false;
    // No connection was opened under this name, and naming one does not open it, so the request
    // gets a bus that is not connected.
    IntentRequest request({
        .bus = QDBusConnection(QStringLiteral("stelvane-no-bus")),
        .launchInBackground = [&launched] { return launched = true; },
        .notifications = nullptr,
        .printAnswer = [](const QString&) {},
        .printError = [&errors](const QString& line) { errors.append(line); },
    });
    // Empty until the callback runs. No event loop turns between run() and the check, so a status
    // delivered later would leave it empty and fail the test.
    std::optional<int> exitCode;
    request.run(ShortcutIntent::todayScore, [&exitCode](int code) { exitCode = code; });
    EXPECT_EQ(exitCode, 1);
    // The request must give up before it tries to start a background copy, which it could not
    // reach without a bus.
    EXPECT_FALSE(launched);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(u"no session bus")) << errors[0].toStdString();
}

} // namespace
} // namespace stelvane

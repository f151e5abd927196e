#pragma once

#include "app/shell/IntentAnswers.h"
#include "app/shell/ShortcutIntent.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QDBusMessage;

namespace stelvane {

class NotificationCenter;

// `stelvane --intent WORD`: asks the running copy on the session bus for one intent and prints
// its sentence. With no copy running it starts one in the background and waits for it. When
// nobody reads the output (a desktop launcher), the sentence also goes out as a notification,
// and the request ends once the server has answered. Main thread only.
class IntentRequest final : public QObject {
    Q_OBJECT
public:
    struct Environment {
        QDBusConnection bus;
        // Starts a copy of the app in the background; false when it could not be started.
        std::function<bool()> launchInBackground;
        // Posts the sentence too; none when the output reaches a person.
        NotificationCenter* notifications = nullptr;
        std::function<void(const QString& line)> printAnswer;
        std::function<void(const QString& line)> printError;
        // How long a copy started here has to take the bus name.
        std::chrono::milliseconds nameWait{10'000};
        // How long the running copy has to answer.
        std::chrono::milliseconds answerWait{30'000};
    };

    explicit IntentRequest(Environment environment, QObject* parent = nullptr);

    // Runs `intent`; `finished` gets the exit code: 0 with the sentence printed, 1 with the
    // sentence printed when the copy refused the intent, and 1 when no copy answered or its
    // answer cannot be shown (one line on the error output). It runs at most once, and may run
    // before this returns (no session bus, no copy could be started). Every wait is bounded by
    // the waits of the environment.
    void run(ShortcutIntent intent, std::function<void(int exitCode)> finished);

    // The longest sentence the request shows; a longer answer is not shown.
    static constexpr qsizetype longestAnswer = 500;

    // Whoever owns the bus name answers, so only one line of plain text up to longestAnswer is
    // shown: no control characters, no line or paragraph separators, no embeddings, overrides
    // or isolates of the text's direction.
    static bool isShowable(const QString& answer);

    // The answer in a reply's arguments: exactly a showable sentence and the refusal flag;
    // nothing for anything else.
    static std::optional<IntentAnswer> readAnswer(const QVariantList& arguments);

private:
    void ask();
    void answered(const QDBusMessage& reply);
    void fail(const QString& line);
    void finish(int exitCode);

    Environment m_environment;
    ShortcutIntent m_intent = ShortcutIntent::todayScore;
    std::function<void(int)> m_finished;
    bool m_asked = false;
};

} // namespace stelvane

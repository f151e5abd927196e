#include "app/shell/IntentRequest.h"

#include "app/services/NotificationCenter.h"
#include "app/shell/ShortcutIntents.h"
#include "app/shell/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QTimer>

#include <algorithm>

namespace stelvane {

namespace {

// Breaks a line, or turns the text that follows around so that it reads as something else. The
// direction marks ICU puts into numbers and dates (U+200E, U+200F, U+061C) only nudge the
// characters beside them and are kept.
bool disturbsPlainText(QChar c)
{
    const char16_t code = c.unicode();
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
        || c.category() == QChar::Separator_Paragraph
        // The embeddings and overrides, and the isolates.
        || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

bool IntentRequest::isShowable(const QString& answer)
{
    return !answer.isEmpty() && answer.size() <= longestAnswer && std::ranges::none_of(answer, disturbsPlainText);
}

std::optional<IntentAnswer> IntentRequest::readAnswer(const QVariantList& arguments)
{
    if (arguments.size() != 2 || arguments[0].typeId() != QMetaType::QString
        || arguments[1].typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    IntentAnswer answer{arguments[0].toString(), arguments[1].toBool()};
    if (!isShowable(answer.sentence)) {
        return std::nullopt;
    }
    return answer;
}

IntentRequest::IntentRequest(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
}

void IntentRequest::run(ShortcutIntent intent, std::function<void(int exitCode)> finished)
{
    m_intent = intent;
    m_finished = std::move(finished);
    QDBusConnection& bus = m_environment.bus;
    if (!bus.isConnected()) {
        fail(QStringLiteral("Stelvane cannot ask the running app: there is no session bus."));
        return;
    }
    if (bus.interface()->isServiceRegistered(SingleInstance::busName)) {
        ask();
        return;
    }
    // Watched before the launch, so a copy that is quick to take the name is not missed.
    auto* watcher
        = new QDBusServiceWatcher(SingleInstance::busName, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &IntentRequest::ask);
    if (!m_environment.launchInBackground()) {
        fail(QStringLiteral("Stelvane is not running and could not be started."));
        return;
    }
    QTimer::singleShot(m_environment.nameWait, this, [this] {
        if (!m_asked) {
            fail(QStringLiteral("Stelvane did not start in time."));
        }
    });
}

void IntentRequest::ask()
{
    if (m_asked || !m_finished) {
        return;
    }
    m_asked = true;
    const auto call = QDBusMessage::createMethodCall(SingleInstance::busName, SingleInstance::objectPath,
        ShortcutIntents::interfaceName, ShortcutIntents::methodName(m_intent));
    auto* watcher = new QDBusPendingCallWatcher(
        m_environment.bus.asyncCall(call, static_cast<int>(m_environment.answerWait.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        answered(done->reply());
    });
}

void IntentRequest::answered(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // The error's name is a bus name, safe to print; its message comes from the peer.
        fail(QStringLiteral("Stelvane did not answer (%1).").arg(reply.errorName()));
        return;
    }
    // The name can be owned by any program of the user: show only one plain line of text.
    const std::optional<IntentAnswer> answer = readAnswer(reply.arguments());
    if (!answer) {
        fail(QStringLiteral("Stelvane gave an answer that cannot be shown."));
        return;
    }
    const int exitCode = answer->refused ? 1 : 0;
    m_environment.printAnswer(answer->sentence);
    if (!m_environment.notifications) {
        finish(exitCode);
        return;
    }
    m_environment.notifications->notify(
        {.title = QStringLiteral("Stelvane"), .body = answer->sentence, .clickable = false}, 0,
        [this, exitCode](const std::expected<quint32, QString>&) { finish(exitCode); });
}

void IntentRequest::fail(const QString& line)
{
    m_environment.printError(line);
    finish(1);
}

void IntentRequest::finish(int exitCode)
{
    if (auto finished = std::exchange(m_finished, {})) {
        finished(exitCode);
    }
}

} // namespace stelvane

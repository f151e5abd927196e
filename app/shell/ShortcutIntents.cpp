/*
 * Runs a few app actions on request from D-Bus and sends back a sentence with a refusal flag. A
 * call enters at one of the adaptor's slots, goes through delay() to answer(), and is carried out
 * by perform() in a later turn of the event loop, which then sends the reply itself.
 * registerDependencies() has to come before that turn, or the caller gets an error reply.
 */
#include "app/shell/ShortcutIntents.h"

#include "app/engine/MacSessionManager.h"
#include "app/foundation/Logging.h"
#include "app/shell/IntentAnswers.h"
#include "app/storage/HistoryStore.h"

#include <QDBusMessage>

namespace stelvane {

ShortcutIntents::ShortcutIntents(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

QString ShortcutIntents::methodName(ShortcutIntent intent)
{
    switch (intent) {
    case ShortcutIntent::startMonitoring:
        return QStringLiteral("StartMonitoring");
    case ShortcutIntent::stopMonitoring:
        return QStringLiteral("StopMonitoring");
    case ShortcutIntent::takeBreak:
        return QStringLiteral("TakeBreak");
    case ShortcutIntent::todayScore:
        return QStringLiteral("TodayScore");
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return {};
}

void ShortcutIntents::registerDependencies(MacSessionManager& session, HistoryStore& history)
{
    m_session = &session;
    m_history = &history;
}

std::optional<IntentAnswer> ShortcutIntents::perform(ShortcutIntent intent)
{
    // Both are QPointers, so they turn null by themselves once the objects are destroyed. Both are
    // required for every intent, even though each uses just one of them.
    if (!m_session || !m_history) {
        return std::nullopt;
    }
    switch (intent) {
    case ShortcutIntent::startMonitoring:
        return intent_answers::startMonitoring(*m_session);
    case ShortcutIntent::stopMonitoring:
        return intent_answers::stopMonitoring(*m_session);
    case ShortcutIntent::takeBreak:
        return intent_answers::takeBreak(*m_session);
    case ShortcutIntent::todayScore:
        return IntentAnswer::done(intent_answers::todayScore(m_history->todaySummary()));
    }
    return std::nullopt;
}

void ShortcutIntents::answer(ShortcutIntent intent, const QDBusMessage& call)
{
    // Tells Qt D-Bus not to reply when the slot returns; otherwise the caller would receive the
    // slot's empty placeholder values as the answer.
    call.setDelayedReply(true);
    // A call delivered before the event loop ran was queued ahead of the launch's own steps;
    // going to the back of the queue puts it behind the container's start.
    QMetaObject::invokeMethod(
        this,
        [this, intent, call] {
            // The lambda holds its own copy of the message, since the reference may be gone by
            // this turn. With this object as the context, the queued call is dropped if the object
            // is destroyed first.
            const auto answer = perform(intent);
            qCInfo(lcApp).noquote() << "Intent" << toRaw(intent)
                                    << (!answer                  ? "could not run"
                                               : answer->refused ? "refused"
                                                                 : "answered");
            // The list order is the wire order: sentence, then flag. A refusal travels as a normal
            // reply, and only a missing answer becomes an error.
            m_bus.send(answer ? call.createReply(QVariantList{answer->sentence, answer->refused})
                              : call.createErrorReply(QDBusError::Failed, QStringLiteral("Stelvane is not ready.")));
        },
        Qt::QueuedConnection);
}

IntentsAdaptor::IntentsAdaptor(QObject& exported, ShortcutIntents& intents)
    : QDBusAbstractAdaptor(&exported)
    , m_intents(intents)
{
}

// Qt D-Bus sends the return value as the first output and the non-const reference as the second,
// and leaves the message parameter out of the method's signature.
QString IntentsAdaptor::delay(ShortcutIntent intent, const QDBusMessage& call, bool& refused)
{
    m_intents.answer(intent, call);
    // The reply goes out later; these values are not sent.
    refused = false;
    return {};
}

// The slot's name is the method name on the bus, so it and the other three must stay equal to what
// methodName() returns.
QString IntentsAdaptor::StartMonitoring(const QDBusMessage& call, bool& refused)
{
    return delay(ShortcutIntent::startMonitoring, call, refused);
}

QString IntentsAdaptor::StopMonitoring(const QDBusMessage& call, bool& refused)
{
    return delay(ShortcutIntent::stopMonitoring, call, refused);
}

QString IntentsAdaptor::TakeBreak(const QDBusMessage& call, bool& refused)
{
    return delay(ShortcutIntent::takeBreak, call, refused);
}

QString IntentsAdaptor::TodayScore(const QDBusMessage& call, bool& refused)
{
    return delay(ShortcutIntent::todayScore, call, refused);
}

} // namespace stelvane

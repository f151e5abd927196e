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
    return {};
}

void ShortcutIntents::registerDependencies(MacSessionManager& session, HistoryStore& history)
{
    m_session = &session;
    m_history = &history;
}

std::optional<QString> ShortcutIntents::perform(ShortcutIntent intent)
{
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
        return intent_answers::todayScore(m_history->todaySummary());
    }
    return std::nullopt;
}

void ShortcutIntents::answer(ShortcutIntent intent, const QDBusMessage& call)
{
    call.setDelayedReply(true);
    // A call delivered before the event loop ran was queued ahead of the launch's own steps;
    // going to the back of the queue puts it behind the container's start.
    QMetaObject::invokeMethod(
        this,
        [this, intent, call] {
            const auto sentence = perform(intent);
            qCInfo(lcApp).noquote() << "Intent" << toRaw(intent) << (sentence ? "answered" : "could not run");
            m_bus.send(sentence ? call.createReply(*sentence)
                                : call.createErrorReply(QDBusError::Failed, QStringLiteral("Stelvane is not ready.")));
        },
        Qt::QueuedConnection);
}

IntentsAdaptor::IntentsAdaptor(QObject& exported, ShortcutIntents& intents)
    : QDBusAbstractAdaptor(&exported)
    , m_intents(intents)
{
}

QString IntentsAdaptor::delay(ShortcutIntent intent, const QDBusMessage& call)
{
    m_intents.answer(intent, call);
    // The reply goes out later; this value is not sent.
    return {};
}

QString IntentsAdaptor::StartMonitoring(const QDBusMessage& call)
{
    return delay(ShortcutIntent::startMonitoring, call);
}

QString IntentsAdaptor::StopMonitoring(const QDBusMessage& call)
{
    return delay(ShortcutIntent::stopMonitoring, call);
}

QString IntentsAdaptor::TakeBreak(const QDBusMessage& call)
{
    return delay(ShortcutIntent::takeBreak, call);
}

QString IntentsAdaptor::TodayScore(const QDBusMessage& call)
{
    return delay(ShortcutIntent::todayScore, call);
}

} // namespace stelvane

#pragma once

#include "app/shell/IntentAnswers.h"
#include "app/shell/ShortcutIntent.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>

class QDBusMessage;

namespace stelvane {

class HistoryStore;
class MacSessionManager;

// The shortcut intents of the running app: each runs one action on the session manager or reads
// the history store, and answers one sentence. Other programs reach them on the session bus
// (`IntentsAdaptor`, on the object the single instance exports). Until the composition root
// registers its session manager and history store, and after they are gone, an intent cannot
// run. Main thread only.
class ShortcutIntents final : public QObject {
    Q_OBJECT
public:
    static inline const QString interfaceName = QStringLiteral("global.orrowin.stelvane.mac.Intents");

    explicit ShortcutIntents(QDBusConnection bus, QObject* parent = nullptr);

    // The bus method of each intent.
    static QString methodName(ShortcutIntent intent);

    // The composition root hands over what the intents act on; both must be QObjects it owns.
    void registerDependencies(MacSessionManager& session, HistoryStore& history);

    // The answer of `intent`, or nothing when the dependencies are not there.
    std::optional<IntentAnswer> perform(ShortcutIntent intent);

    // Answers the bus call `call` with the sentence of `intent` and whether it was refused, a
    // turn of the event loop later:
    // a call that came in while the app was still being built runs only once launching
    // has finished and the container has started.
    void answer(ShortcutIntent intent, const QDBusMessage& call);

private:
    QDBusConnection m_bus;
    QPointer<MacSessionManager> m_session;
    QPointer<HistoryStore> m_history;
};

// The intents as the D-Bus interface "global.orrowin.stelvane.mac.Intents": one method per
// intent, no arguments, answering the sentence and whether the intent was refused (`sb`). Any
// program of the user may call them; refusals are answers, never errors. Made a child of the
// object that is exported.
class IntentsAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "global.orrowin.stelvane.mac.Intents")
public:
    IntentsAdaptor(QObject& exported, ShortcutIntents& intents);

public Q_SLOTS:
    QString StartMonitoring(const QDBusMessage& call, bool& refused);
    QString StopMonitoring(const QDBusMessage& call, bool& refused);
    QString TakeBreak(const QDBusMessage& call, bool& refused);
    QString TodayScore(const QDBusMessage& call, bool& refused);

private:
    QString delay(ShortcutIntent intent, const QDBusMessage& call, bool& refused);

    ShortcutIntents& m_intents;
};

} // namespace stelvane

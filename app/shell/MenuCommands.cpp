/*
 * Creates one QAction per command in the constructor and adds those same pointers to menu bars and
 * tray menus, so a changed title or enabled state shows in each place at once. Most triggers go to
 * a callback in m_handlers, and an unset callback makes the command do nothing. The monitoring
 * toggle is wired separately by followSession(), which also keeps its title in step with the
 * session.
 */
#include "app/shell/MenuCommands.h"

#include "app/engine/MacSessionManager.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace stelvane {

namespace {

void run(const std::function<void()>& handler)
{
    if (handler) {
        handler();
    }
}

} // namespace

MenuCommands::MenuCommands(Handlers handlers, const UpdateEndpoint& webHost, QObject* parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
    , m_helpUrl(helpUrl(webHost))
{
    // Returns a separate callback for each window. The inner lambda copies `id` and `this`,
    // because it runs long after this local helper is gone.
    const auto openWindow = [this](WindowID id) {
        return [this, id] {
            if (m_handlers.openWindow) {
                m_handlers.openWindow(id);
            }
        };
    };
    // The empty function leaves the toggle unconnected, so triggering it does nothing until
    // followSession() is called.
    m_toggleMonitoring = makeAction(monitoringToggleTitle(false), QKeySequence(Qt::CTRL | Qt::Key_R), {});
    m_calibrate = makeAction(QStringLiteral("Calibrate\u2026"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
        openWindow(WindowID::calibration));
    m_dashboard = makeAction(
        QStringLiteral("Stelvane Dashboard"), QKeySequence(Qt::CTRL | Qt::Key_0), openWindow(WindowID::main));
    m_settings = makeAction(QStringLiteral("Settings\u2026"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
        [this] { run(m_handlers.openSettings); });
    m_quit = makeAction(QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { run(m_handlers.quit); });
    // Explicit roles tell Qt where these two belong in the macOS application menu, instead of
    // letting it guess from their text.
    m_quit->setMenuRole(QAction::QuitRole);
    m_settings->setMenuRole(QAction::PreferencesRole);
    m_help = makeAction(QStringLiteral("Stelvane Help"), {}, [this] {
        if (m_helpUrl && m_handlers.openUrl) {
            m_handlers.openUrl(*m_helpUrl);
        }
    });
    m_help->setEnabled(m_helpUrl.has_value());
    m_showWelcome = makeAction(QStringLiteral("Show Welcome\u2026"), {}, openWindow(WindowID::onboarding));
}

MenuCommands::~MenuCommands() = default;

std::optional<QUrl> MenuCommands::helpUrl(const UpdateEndpoint& webHost)
{
    return webHost.url(QStringLiteral("/products/stelvane/help/"));
}

QString MenuCommands::monitoringToggleTitle(bool isMonitoring)
{
    return isMonitoring ? QStringLiteral("Stop Monitoring") : QStringLiteral("Start Monitoring");
}

void MenuCommands::followSession(MacSessionManager& session)
{
    // Dropping both old connections first lets a later call replace the session; otherwise one
    // trigger would toggle the old and the new one. On the first call the handles are empty and
    // this does nothing.
    disconnect(m_sessionFollower);
    disconnect(m_sessionToggle);
    m_sessionToggle = connect(m_toggleMonitoring, &QAction::triggered, this, [&session] {
        // The session is asked at trigger time, so the choice never depends on the title shown.
        if (session.isMonitoring()) {
            session.stopMonitoring();
        } else {
            session.startMonitoring();
        }
    });
    m_sessionFollower = connect(&session, &MacSessionManager::isMonitoringChanged, this,
        [this, &session] { setMonitoring(session.isMonitoring()); });
    // The signal reports only later changes, so a session already running needs its title set
    // here.
    setMonitoring(session.isMonitoring());
}

void MenuCommands::setMonitoring(bool isMonitoring)
{
    m_toggleMonitoring->setText(monitoringToggleTitle(isMonitoring));
}

QList<QAction*> MenuCommands::shortcutActions() const
{
    return {m_toggleMonitoring, m_calibrate, m_dashboard, m_settings, m_quit};
}

void MenuCommands::populateMenuBar(QMenuBar& menuBar) const
{
    // The menu bar owns the menus it creates, while the actions stay children of this object and
    // must outlive their use there.
    QMenu* file = menuBar.addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    file->addAction(m_toggleMonitoring);
    file->addSeparator();
    file->addAction(m_calibrate);
    file->addSeparator();
    file->addAction(m_settings);
    file->addSeparator();
    file->addAction(m_quit);

    QMenu* window = menuBar.addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("windowMenu"));
    window->addAction(m_dashboard);

    QMenu* help = menuBar.addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    help->addAction(m_help);
    help->addAction(m_showWelcome);
}

void MenuCommands::populateTrayMenu(QMenu& menu) const
{
    menu.addAction(m_toggleMonitoring);
    menu.addSeparator();
    menu.addAction(m_dashboard);
    menu.addAction(m_calibrate);
    menu.addAction(m_settings);
    menu.addSeparator();
    menu.addAction(m_help);
    menu.addAction(m_showWelcome);
    menu.addSeparator();
    menu.addAction(m_quit);
}

QAction* MenuCommands::makeAction(const QString& text, const QKeySequence& shortcut, std::function<void()> run)
{
    auto* action = new QAction(text, this);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::ApplicationShortcut);
    // An empty std::function throws when called, so it is never connected.
    if (run) {
        connect(action, &QAction::triggered, this, std::move(run));
    }
    return action;
}

} // namespace stelvane

#pragma once

#include "shared/Color.h"
#include "widget/MacPostureWidgetHost.h"
#include "widget/MacPostureWidgetView.h"

#include <QDBusConnection>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace stelvane {

class AppearanceProvider;
class ClockZoneWatching;
class DBusWidgetReloadListener;
class PortalColorSchemeSource;
class Scheduler;
class SymbolRegistry;

// What the command line asks for.
struct WidgetArguments {
    WidgetFamily family = WidgetFamily::systemSmall;
    std::optional<ColorScheme> scheme; // nothing: follow the desktop
    std::optional<QString> renderFile; // render one picture there and stop
    bool help = false;
    bool version = false;

    friend bool operator==(const WidgetArguments&, const WidgetArguments&) = default;
};

// `arguments` as QCoreApplication::arguments() gives them, the program first. An unknown
// option, a value outside its choices or a stray argument is an error with its message.
std::expected<WidgetArguments, QString> parseWidgetArguments(const QStringList& arguments);
QString widgetUsage();

// What the entry hands in; nothing else reads the environment.
struct WidgetEnvironment {
    QString configDirectory; // holds the application-group suite
    QDBusConnection bus = QDBusConnection(QString()); // the session bus, connected or not
    QLocale locale;
    MacPostureWidgetHost::CalendarSource calendar;
    // Brings the app's main window forward, starting the app when it does not run.
    std::function<void()> openApp = {};
};

// Starts the app program `stelvane` from `binFolder` (the widget's own), detached and without
// --background: a running copy then brings its window forward and the new one quits, or the
// app starts with its window. False, with a warning logged, when it could not be started.
bool startAppBeside(const QString& binFolder);

// The calendar of the zone the system names now, in `locale`.
Calendar systemCalendar(const QLocale& locale);

// The widget program's composition root: the store reader, the provider, the host on the
// scheduler and watcher given, the reload listener on the bus, the appearance and the window.
class WidgetProgram {
public:
    static inline const QString title = QStringLiteral("Posture");
    static inline const QString description
        = QStringLiteral("Your live session on this computer, today's posture score and your streak.");

    // The scheduler and the watcher must outlive the program.
    WidgetProgram(const WidgetArguments& arguments, WidgetEnvironment environment, Scheduler& scheduler,
        ClockZoneWatching& watcher);
    ~WidgetProgram();
    WidgetProgram(const WidgetProgram&) = delete;
    WidgetProgram& operator=(const WidgetProgram&) = delete;

    // Reads the first timeline and shows the window.
    void start();

    MacPostureWidgetHost& host() { return *m_host; }
    MacPostureWidgetView& view() { return *m_view; }
    const SymbolRegistry& symbols() const { return *m_symbols; }
    bool hearsReloads() const;

private:
    std::unique_ptr<SymbolRegistry> m_symbols;
    std::unique_ptr<PortalColorSchemeSource> m_desktopScheme;
    std::unique_ptr<AppearanceProvider> m_appearance;
    std::unique_ptr<MacPostureWidgetHost> m_host;
    std::unique_ptr<DBusWidgetReloadListener> m_listener;
    std::unique_ptr<MacPostureWidgetView> m_view;
};

// The first entry of a timeline built now, drawn at the family's size into `file` as PNG.
// Returns an error message when the picture cannot be written or drew an unknown symbol.
std::optional<QString> renderWidget(
    const WidgetArguments& arguments, const WidgetEnvironment& environment, const Clock& clock);

} // namespace stelvane

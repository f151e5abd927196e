/*
 * Turns the widget's command line into settings, then serves them either as a live desktop window
 * or as a single PNG. In the window case the constructor wires everything before start() runs:
 * reload requests go from the bus listener to the host, and new entries go from the host to the
 * view. In the picture case renderWidget() takes one timeline and paints its first entry straight
 * into an image, with no host, listener or view. Both build their provider through makeProvider(),
 * so they read the same store in the same way. Failures in parsing and rendering come back as
 * messages for the caller to print.
 */
#include "widget/WidgetProgram.h"

#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/LocaleFormat.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Scheduler.h"
#include "platform/appearance/PortalColorSchemeSource.h"
#include "platform/programs/ProgramStarter.h"
#include "platform/widget_center/DBusWidgetReloadListener.h"
#include "shared/AppearanceProvider.h"
#include "shared/SharedSnapshotStore.h"
#include "shared/SymbolRegistry.h"

#include <QAction>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTimeZone>

#include <initializer_list>
#include <utility>

namespace stelvane {

namespace {

// The same option objects register with the parser and later query it, so an option's spelling is
// kept in one place.
const QCommandLineOption familyOption(
    QStringLiteral("family"), QStringLiteral("small or medium (small when left out)."), QStringLiteral("FAMILY"));
const QCommandLineOption schemeOption(QStringLiteral("scheme"),
    QStringLiteral("light or dark (the desktop's preference when left out)."), QStringLiteral("SCHEME"));
const QCommandLineOption renderOption(QStringLiteral("render"),
    QStringLiteral("Draw the current entry into FILE.png and exit."), QStringLiteral("FILE.png"));
const QCommandLineOption helpOption(
    QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
const QCommandLineOption versionOption(
    QStringList{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version."));

// Shared by parsing and by the usage text, so the help lists exactly the options that are
// accepted.
void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(WidgetProgram::description);
    parser.addOptions({familyOption, schemeOption, renderOption, helpOption, versionOption});
}

// The value named by `text` among the choices of an option.
template <class T>
std::optional<T> choice(const QString& text, std::initializer_list<std::pair<QStringView, T>> choices)
{
    // The match is exact and case-sensitive: "small" is found, while "Small" or an empty text
    // gives nullopt.
    for (const auto& [name, value] : choices) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

// The directory is copied into the opener, so the provider does not depend on the environment
// object staying alive for it.
MacPostureProvider makeProvider(const WidgetEnvironment& environment, const Clock& clock)
{
    // Opened anew on every call, read only; a suite that is not there stays so.
    return MacPostureProvider(
        [directory = environment.configDirectory] { return SharedSnapshotStore::openAppGroupForReading(directory); },
        clock);
}

} // namespace

std::expected<WidgetArguments, QString> parseWidgetArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    // parse() reports errors where process() would print them and exit. It also needs no
    // application object, and main() relies on that when it answers help before creating one.
    if (!parser.parse(arguments)) {
        return std::unexpected(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return std::unexpected(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));
    }
    WidgetArguments result;
    // Help and version are just recorded here and the remaining options are still checked, so
    // "--help --family=large" is an error rather than a request for help.
    result.help = parser.isSet(helpOption);
    result.version = parser.isSet(versionOption);
    // Without the option the default, small, stays. If it is repeated, value() gives the last one:
    // "--family=small --family=medium" means medium.
    if (parser.isSet(familyOption)) {
        const auto family = choice<WidgetFamily>(parser.value(familyOption),
            {{u"small", WidgetFamily::systemSmall}, {u"medium", WidgetFamily::systemMedium}});
        if (!family) {
            return std::unexpected(
                QStringLiteral("--family is small or medium, not \"%1\"").arg(parser.value(familyOption)));
        }
        result.family = *family;
    }
    if (parser.isSet(schemeOption)) {
        result.scheme = choice<ColorScheme>(
            parser.value(schemeOption), {{u"light", ColorScheme::light}, {u"dark", ColorScheme::dark}});
        // An empty scheme in the result means "follow the desktop", so an unrecognised value has
        // to be refused here instead of being passed on as empty.
        if (!result.scheme) {
            return std::unexpected(
                QStringLiteral("--scheme is light or dark, not \"%1\"").arg(parser.value(schemeOption)));
        }
    }
    if (parser.isSet(renderOption)) {
        const QString file = parser.value(renderOption);
        // "--render=" counts as set but carries an empty value.
        if (file.isEmpty()) {
            return std::unexpected(QStringLiteral("--render needs a file name"));
        }
        result.renderFile = file;
    }
    return result;
}

QString widgetUsage()
{
    QCommandLineParser parser;
    addOptions(parser);
    return parser.helpText();
}

bool startAppBeside(const QString& binFolder)
{
    // The full path is built from the folder, so the search path plays no part in which program
    // starts.
    const QString program = QDir(binFolder).absoluteFilePath(QStringLiteral("stelvane"));
    if (const auto started = ProgramStarter().start(program, {}); !started) {
        qCWarning(lcWidget).noquote()
            << QStringLiteral("Stelvane could not be started from %1: %2").arg(program, started.error());
        return false;
    }
    return true;
}

Calendar systemCalendar(const QLocale& locale)
{
    return Calendar(QTimeZone::systemTimeZone(), locale.firstDayOfWeek(), locale);
}

WidgetProgram::WidgetProgram(
    const WidgetArguments& arguments, WidgetEnvironment environment, Scheduler& scheduler, ClockZoneWatching& watcher)
    : m_symbols(std::make_unique<SymbolRegistry>())
{
    // The scheduler also serves as the provider's clock, so the host and the provider work from
    // one source of time.
    m_host = std::make_unique<MacPostureWidgetHost>(
        makeProvider(environment, scheduler), scheduler, watcher, environment.calendar);
    m_listener = std::make_unique<DBusWidgetReloadListener>(environment.bus);
    QObject::connect(m_listener.get(), &DBusWidgetReloadListener::reloadRequested, m_host.get(),
        &MacPostureWidgetHost::requestReload);

    // The view keeps a reference to the registry, which is why m_symbols is declared first and
    // destroyed last.
    m_view = std::make_unique<MacPostureWidgetView>(*m_symbols, environment.locale);
    m_view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    m_view->setWindowTitle(title);
    m_view->setToolTip(description);
    m_view->setAccessibleName(title);
    m_view->setAccessibleDescription(description);
    m_view->setFamily(arguments.family);
    // The widget says "Open Stelvane to start": a click on it, or its menu, does that.
    const auto openApp = [open = environment.openApp] {
        // The function was copied out of the environment, which ends with the constructor. Calling
        // an empty std::function would throw, so without one a click does nothing.
        if (open) {
            open();
        }
    };
    QObject::connect(m_view.get(), &MacPostureWidgetView::clicked, m_view.get(), openApp);
    auto* open = new QAction(QStringLiteral("Open Stelvane"), m_view.get());
    QObject::connect(open, &QAction::triggered, m_view.get(), openApp);
    m_view->addAction(open);
    auto* close = new QAction(QStringLiteral("Close"), m_view.get());
    // The window has no frame and so no close button; this action ends the whole program.
    QObject::connect(close, &QAction::triggered, qApp, &QCoreApplication::quit);
    m_view->addAction(close);
    // This policy builds the context menu from the actions added above, in that order.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    // A scheme given on the command line is fixed: no desktop source is created, so later desktop
    // changes do not reach the view.
    if (arguments.scheme) {
        m_view->setScheme(*arguments.scheme);
    } else {
        m_desktopScheme = std::make_unique<PortalColorSchemeSource>(environment.bus);
        m_appearance = std::make_unique<AppearanceProvider>(m_desktopScheme.get(), QGuiApplication::palette());
        // The signal connected next reports changes, so the scheme in force now is set by hand.
        m_view->setScheme(m_appearance->effectiveScheme());
        QObject::connect(m_appearance.get(), &AppearanceProvider::effectiveSchemeChanged, m_view.get(),
            &MacPostureWidgetView::setScheme);
    }
    // Connected before start() can run, so an entry the host announces there reaches the view.
    QObject::connect(m_host.get(), &MacPostureWidgetHost::entryChanged, m_view.get(), &MacPostureWidgetView::setEntry);
}

// The other members then go in reverse order of declaration: the listener before the host it
// feeds, the appearance before the source it points to, and the symbols last.
WidgetProgram::~WidgetProgram()
{
    // The view shows what the host hands it; it goes first.
    m_view.reset();
}

void WidgetProgram::start()
{
    m_host->start();
    m_view->show();
}

bool WidgetProgram::hearsReloads() const
{
    return m_listener->isListening();
}

std::optional<QString> renderWidget(
    const WidgetArguments& arguments, const WidgetEnvironment& environment, const Clock& clock)
{
    if (!arguments.renderFile) {
        return QStringLiteral("nothing to render");
    }
    const QString file = *arguments.renderFile;
    const MacPostureProvider provider = makeProvider(environment, clock);
    const MacPostureTimeline timeline = provider.timeline(environment.calendar());

    // No widget: a picture needs only the painting, so the program can run without QtWidgets'
    // application object.
    const SymbolRegistry symbols;
    const LocaleFormat locale(environment.locale);
    // With no scheme given a picture is drawn light; the desktop's preference is not asked for
    // here.
    const MacPostureWidgetContent content = macPostureWidgetContent(
        timeline.entries.front(), arguments.family, arguments.scheme.value_or(ColorScheme::light), locale);
    QImage image(widgetFamilySize(arguments.family), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners outside the rounded background must
    // stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintMacPostureWidget(painter, image.rect(), content, symbols);
    painter.end();

    // The registry is local, so the count covers this picture alone. It is read after painting and
    // before writing, so a picture with an unknown symbol leaves no new file.
    if (symbols.fallbackCount() > 0) {
        return QStringLiteral("the picture drew %1 unknown symbol(s)").arg(symbols.fallbackCount());
    }
    // The format is named outright, so "out.jpg" would still receive PNG data.
    QImageWriter writer(file, "png");
    if (!writer.write(image)) {
        return QStringLiteral("cannot write %1: %2").arg(file, writer.errorString());
    }
    return std::nullopt;
}

} // namespace stelvane

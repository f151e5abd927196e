#include "platform/autostart/XdgAutostartEntry.h"

#include "app/foundation/Logging.h"
#include "platform/autostart/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <utility>

namespace stelvane {

namespace {

// Mirrors the status values of LoginItemRegistry.
constexpr int notRegistered = 0;
constexpr int enabled = 1;
constexpr int notFound = 3;
constexpr int unknown = 4;

// Far larger than any entry we write; a bigger file is not ours.
constexpr qint64 maximumEntrySize = 64 * 1024;

// The program's option for a start with no window.
const QString backgroundArgument = QStringLiteral("--background");

bool isFalse(const QHash<QString, QString>& keys, const QString& key)
{
    return keys.value(key).trimmed() == u"false";
}

bool isTrue(const QHash<QString, QString>& keys, const QString& key)
{
    return keys.value(key).trimmed() == u"true";
}

} // namespace

XdgAutostartEntry::XdgAutostartEntry(QString configDir, QString executablePath, ProgramStarter programs)
    : m_configDir(std::move(configDir))
    , m_executablePath(std::move(executablePath))
    , m_programs(std::move(programs))
{
}

QString XdgAutostartEntry::autostartDir() const
{
    return m_configDir + QStringLiteral("/autostart");
}

QString XdgAutostartEntry::filePath() const
{
    return autostartDir() + u'/' + QString::fromLatin1(fileName);
}

QByteArray XdgAutostartEntry::contents(const QString& executablePath)
{
    // At login the program waits in the tray; the main window would greet every login.
    const QString exec
        = desktop_entry::escapeValue(desktop_entry::quoteExecArgument(executablePath) + u' ' + backgroundArgument);
    const QString tryExec = desktop_entry::escapeValue(executablePath);
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.0\n"
                                        "Name=Stelvane\n"
                                        "Comment=Desk posture coach that reads head motion from a head tracker\n"
                                        "Exec=%1\n"
                                        "TryExec=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec, tryExec);
    return text.toUtf8();
}

int XdgAutostartEntry::status() const
{
    QFile file(filePath());
    if (!file.exists()) {
        return notRegistered;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLoginItem) << "Cannot read the autostart entry:" << file.errorString();
        return unknown;
    }
    if (file.size() > maximumEntrySize) {
        return unknown;
    }
    const auto keys = desktop_entry::readMainGroup(file.readAll());
    if (!keys) {
        return unknown;
    }
    // Hidden entries count as deleted; desktops turn an entry off with either key.
    if (isTrue(*keys, QStringLiteral("Hidden")) || isFalse(*keys, QStringLiteral("X-GNOME-Autostart-enabled"))) {
        return notRegistered;
    }
    const auto arguments = desktop_entry::splitExec(desktop_entry::unescapeValue(keys->value(QStringLiteral("Exec"))));
    if (!arguments || arguments->isEmpty()) {
        return unknown;
    }
    return arguments->first() == m_executablePath ? enabled : notFound;
}

std::expected<void, LoginItemError> XdgAutostartEntry::registerItem()
{
    if (m_configDir.isEmpty() || !QDir::isAbsolutePath(m_configDir)) {
        return std::unexpected(LoginItemError{QStringLiteral("No configuration folder is known for this user.")});
    }
    if (m_executablePath.isEmpty() || !QDir::isAbsolutePath(m_executablePath)) {
        return std::unexpected(LoginItemError{QStringLiteral("The location of Stelvane is not known.")});
    }
    // An Exec program may not contain "=", so such a location cannot be named at all.
    if (m_executablePath.contains(u'=')) {
        return std::unexpected(
            LoginItemError{QStringLiteral("Stelvane's location contains \"=\", which a login item cannot name.")});
    }
    if (!QDir().mkpath(autostartDir())) {
        return std::unexpected(
            LoginItemError{QStringLiteral("The folder %1 could not be created.").arg(autostartDir())});
    }
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        return std::unexpected(LoginItemError{file.errorString()});
    }
    file.write(contents(m_executablePath));
    if (!file.commit()) {
        return std::unexpected(LoginItemError{file.errorString()});
    }
    return {};
}

std::expected<void, LoginItemError> XdgAutostartEntry::renewItem()
{
    if (status() != enabled) {
        return {};
    }
    QFile file(filePath());
    if (file.open(QIODevice::ReadOnly) && file.read(maximumEntrySize + 1) == contents(m_executablePath)) {
        return {};
    }
    qCInfo(lcLoginItem) << "Renewing the autostart entry an earlier build wrote";
    return registerItem();
}

std::expected<void, LoginItemError> XdgAutostartEntry::unregisterItem()
{
    QFile file(filePath());
    if (!file.exists() || file.remove()) {
        return {};
    }
    return std::unexpected(LoginItemError{file.errorString()});
}

void XdgAutostartEntry::openSystemSettings()
{
    QDir().mkpath(autostartDir());
    if (!m_programs.open(QUrl::fromLocalFile(autostartDir()))) {
        qCWarning(lcLoginItem) << "Cannot open the autostart folder";
    }
}

} // namespace stelvane

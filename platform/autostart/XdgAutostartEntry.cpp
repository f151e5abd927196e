/*
 * Keeps the entry that starts this program at login, and decides on each change how much of an
 * existing file may be touched. status(), registerItem() and renewItem() judge the file from a
 * fresh read(), which yields a status along with the bytes, keys and program found. isOurs() then
 * picks out the entries that renew() may update, and write() is the one way new content reaches
 * the disk. The only thing remembered from one call to the next is the content last logged as
 * kept.
 */
#include "platform/autostart/XdgAutostartEntry.h"

#include "app/foundation/Logging.h"
#include "app/foundation/RegularFile.h"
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

// A missing key gives an empty string, which is neither false nor true, so an entry without
// X-GNOME-Autostart-enabled counts as on. The comparison is case-sensitive: `False` does not
// match.
bool isFalse(const QHash<QString, QString>& keys, const QString& key)
{
    return keys.value(key).trimmed() == u"false";
}

bool isTrue(const QHash<QString, QString>& keys, const QString& key)
{
    return keys.value(key).trimmed() == u"true";
}

const QString execKey = QStringLiteral("Exec");
const QString tryExecKey = QStringLiteral("TryExec");

// The entry every build has written, with its comment and its Exec arguments after the program.
QByteArray entryText(const QString& comment, const QString& executablePath, const QString& arguments)
{
    // Quoting comes first and the string escapes second, since readers undo them the other way
    // round. A backslash is therefore doubled twice: `a\b` is quoted as `"a\\b"` and stored as
    // `"a\\\\b"`. The arguments are appended without quoting, so they must already be in Exec
    // form.
    const QString exec = desktop_entry::escapeValue(desktop_entry::quoteExecArgument(executablePath) + arguments);
    // TryExec is a plain string value: it takes the escapes but no quotes.
    const QString tryExec = desktop_entry::escapeValue(executablePath);
    // The three texts go in with a single arg() call, which fills all places in one pass. With
    // chained calls, a path containing `%2` would itself be taken for a place to fill.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.0\n"
                                        "Name=Stelvane\n"
                                        "Comment=%1\n"
                                        "Exec=%2\n"
                                        "TryExec=%3\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(comment, exec, tryExec);
    return text.toUtf8();
}

} // namespace

// The file as read back: its status, and for a readable entry its bytes, keys and program.
struct XdgAutostartEntry::Read {
    int status = notRegistered;
    // Kept exactly as read, because renew() compares and edits these bytes and does not rebuild
    // the entry from its keys.
    QByteArray bytes{};
    QHash<QString, QString> keys{};
    // The first Exec argument.
    QString program{};
};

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
    return entryText(QStringLiteral("Desk posture coach that reads head motion from a head tracker"), executablePath,
        u' ' + backgroundArgument);
}

// This text has to stay byte for byte as it is. renew() recognises an untouched older entry by
// comparing with it, and after any change here such entries would pass for edited ones and never
// gain --background.
QByteArray XdgAutostartEntry::earlierContents(const QString& executablePath)
{
    return entryText(QStringLiteral("Posture coach for head-tracking headphones"), executablePath, QString());
}

XdgAutostartEntry::Read XdgAutostartEntry::read() const
{
    // Read at every start: a FIFO or a device in its place must not hold the start up.
    auto bytes = RegularFile::read(filePath(), maximumEntrySize);
    if (!bytes) {
        // Having no file is the normal state while the item is off, so it is not logged.
        if (bytes.error().cause == RegularFile::Failure::Cause::missing) {
            return Read{notRegistered};
        }
        qCWarning(lcLoginItem).noquote() << "Cannot read the autostart entry:"
                                         << bytes.error().description(maximumEntrySize);
        return Read{unknown};
    }
    // Stays unknown if Exec turns out to be missing or cannot be split; the bytes and keys are
    // filled in even then.
    Read entry{unknown, std::move(*bytes)};
    const auto keys = desktop_entry::readMainGroup(entry.bytes);
    if (!keys) {
        return Read{unknown};
    }
    entry.keys = *keys;
    // Hidden entries count as deleted; desktops turn an entry off with either key.
    if (isTrue(*keys, QStringLiteral("Hidden")) || isFalse(*keys, QStringLiteral("X-GNOME-Autostart-enabled"))) {
        // Settled before Exec is looked at, so the program stays empty and isOurs() refuses the
        // entry. As a result renewItem() leaves a switched-off entry off, while registerItem()
        // replaces it.
        entry.status = notRegistered;
        return entry;
    }
    const auto arguments = desktop_entry::splitExec(desktop_entry::unescapeValue(keys->value(execKey)));
    if (!arguments || arguments->isEmpty()) {
        return entry;
    }
    entry.program = arguments->first();
    // Compared as text, so another spelling of the same file, such as a link to it or a bare
    // program name, gives notFound.
    entry.status = entry.program == m_executablePath ? enabled : notFound;
    return entry;
}

int XdgAutostartEntry::status() const
{
    return read().status;
}

bool XdgAutostartEntry::hasMovedFrom(const QString& program) const
{
    if (!QDir::isAbsolutePath(program) || !QDir::isAbsolutePath(m_executablePath)) {
        return false;
    }
    const QFileInfo old(program);
    // With this program at /new/stelvane, an entry for /old/stelvane has moved once nothing
    // executable is left there, while one for /old/other has not. QFileInfo follows links, so a
    // dangling link at the old path counts as gone.
    return old.fileName() == QFileInfo(m_executablePath).fileName() && !(old.isFile() && old.isExecutable());
}

bool XdgAutostartEntry::isOurs(const Read& entry) const
{
    return entry.status == enabled || (entry.status == notFound && hasMovedFrom(entry.program));
}

std::expected<void, LoginItemError> XdgAutostartEntry::registerItem()
{
    // write() checks this too, but renew() can succeed without writing anything, so the refusal
    // has to come first.
    if (const auto refused = canWrite(); !refused) {
        return refused;
    }
    const Read entry = read();
    if (isOurs(entry)) {
        return renew(entry);
    }
    // A missing, switched-off or unreadable entry, or one that starts another program, ends up
    // here and is replaced whole, the user's changes included.
    return write(contents(m_executablePath));
}

std::expected<void, LoginItemError> XdgAutostartEntry::renewItem()
{
    const Read entry = read();
    if (isOurs(entry)) {
        return renew(entry);
    }
    if (entry.status == notFound) {
        sayLeftAlone(entry, QStringLiteral("it starts %1, not this copy of Stelvane").arg(entry.program));
    }
    return {};
}

// Expects an entry that isOurs() accepted, so its program is either the current path or one it has
// left.
std::expected<void, LoginItemError> XdgAutostartEntry::renew(const Read& entry)
{
    const QByteArray current = contents(m_executablePath);
    if (entry.bytes == current) {
        return {};
    }
    const bool moved = entry.program != m_executablePath;
    // The new path is put in first, in memory only, so that the comparison with the earlier text
    // below works for moved and unmoved entries alike.
    QByteArray renewed = entry.bytes;
    if (moved) {
        const auto exec = desktop_entry::replaceExecProgram(entry.keys.value(execKey), m_executablePath);
        if (!exec) {
            return {};
        }
        QHash<QString, QString> values{{execKey, *exec}};
        // A TryExec naming the old place would keep the desktop from starting the entry at all.
        if (desktop_entry::unescapeValue(entry.keys.value(tryExecKey)) == entry.program) {
            values.insert(tryExecKey, desktop_entry::escapeValue(m_executablePath));
        }
        renewed = desktop_entry::replaceMainGroupValues(entry.bytes, values);
    }
    // For example, an untouched earlier entry for /old/stelvane now equals the earlier text for
    // /new/stelvane and is upgraded whole. If the user had added a single key it would differ, and
    // only its path would change on disk.
    if (renewed == earlierContents(m_executablePath)) {
        const QString written = moved ? QStringLiteral("wrote for %1").arg(entry.program) : QStringLiteral("wrote");
        qCInfo(lcLoginItem).noquote() << "Renewing the autostart entry an earlier build" << written
                                      << "so that a login starts Stelvane in the background";
        return write(current);
    }
    if (!moved) {
        sayLeftAlone(entry, QStringLiteral("it was changed after Stelvane wrote it"));
        return {};
    }
    qCInfo(lcLoginItem).noquote() << "Stelvane moved from" << entry.program << "to" << m_executablePath
                                  << "- changing only that path in the autostart entry";
    return write(renewed);
}

void XdgAutostartEntry::sayLeftAlone(const Read& entry, const QString& why)
{
    // Every refresh comes here, and the settings refresh each time they show.
    if (std::exchange(m_leftAlone, entry.bytes) == entry.bytes) {
        qCDebug(lcLoginItem).noquote() << "Keeping the autostart entry as it is:" << why;
    } else {
        qCInfo(lcLoginItem).noquote() << "Keeping the autostart entry as it is:" << why;
    }
}

std::expected<void, LoginItemError> XdgAutostartEntry::canWrite() const
{
    // A relative folder would depend on the working directory, and the entry could land where no
    // desktop looks.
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
    return {};
}

std::expected<void, LoginItemError> XdgAutostartEntry::write(const QByteArray& bytes)
{
    if (const auto refused = canWrite(); !refused) {
        return refused;
    }
    if (!QDir().mkpath(autostartDir())) {
        return std::unexpected(
            LoginItemError{QStringLiteral("The folder %1 could not be created.").arg(autostartDir())});
    }
    // Replaced in one step, and with the mode the user gave the file before.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        return std::unexpected(LoginItemError{file.errorString()});
    }
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false and leaves the old entry in place.
    file.write(bytes);
    if (!file.commit()) {
        return std::unexpected(LoginItemError{file.errorString()});
    }
    return {};
}

std::expected<void, LoginItemError> XdgAutostartEntry::unregisterItem()
{
    QFile file(filePath());
    // A file that is already gone counts as success. The content is not consulted, so an entry
    // that starts another program is removed as well.
    if (!file.exists() || file.remove()) {
        return {};
    }
    return std::unexpected(LoginItemError{file.errorString()});
}

void XdgAutostartEntry::openSystemSettings()
{
    // The folder may not exist if nothing was ever registered, and then there would be nothing to
    // open.
    QDir().mkpath(autostartDir());
    if (!m_programs.open(QUrl::fromLocalFile(autostartDir()))) {
        qCWarning(lcLoginItem) << "Cannot open the autostart folder";
    }
}

} // namespace stelvane

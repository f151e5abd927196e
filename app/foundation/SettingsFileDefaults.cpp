#include "app/foundation/SettingsFileDefaults.h"

#include "app/foundation/AsidePath.h"
#include "app/foundation/IniDocument.h"
#include "app/foundation/Logging.h"
#include "app/foundation/PrivateFile.h"
#include "app/foundation/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane {

namespace {

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes the folders of `folder` that are missing, owner-only (0700) whatever the umask; folders
// that exist are left as they are. A folder that cannot be made shows as a failed write later.
void makeFolders(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    for (QString part = path; !QFileInfo::exists(part) && part != QDir::rootPath(); part = QFileInfo(part).path()) {
        missing.prepend(part);
    }
    for (const QString& part : missing) {
        const QByteArray name = QFile::encodeName(part);
        if (::mkdir(name.constData(), S_IRWXU) != 0) {
            return;
        }
        // The umask may have taken the owner's own access away.
        ::chmod(name.constData(), S_IRWXU);
    }
}

// An empty owner-only file where there is none, so a reader finds the suite. An existing one is
// brought to owner-only: an earlier release may have left it readable.
void createPrivately(const QString& path, const FileCalls& calls)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EEXIST) {
        // Without waiting: a FIFO in the file's place would hold the open until a writer came.
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) {
        qCWarning(lcPersistence).noquote() << "Creating defaults file failed:" << path << describe(errno);
        return;
    }
    // A filesystem without modes refuses this; its files are as private as its mount makes them.
    struct stat status{};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        static_cast<void>(calls.changeMode(fd, S_IRUSR | S_IWUSR));
    }
    ::close(fd);
}

} // namespace

bool SettingsFileDefaults::Stamp::operator==(const Stamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

SettingsFileDefaults::SettingsFileDefaults(QString filePath, Access access, FileCalls calls)
    : m_path(std::move(filePath))
    , m_access(access)
    , m_calls(std::move(calls))
{
    if (m_access == Access::readWrite) {
        makeFolders(QFileInfo(m_path).absolutePath());
        if (const int removed = PrivateFile::removeLeftovers(m_path); removed > 0) {
            qCInfo(lcPersistence).noquote() << "Removed" << removed << "unfinished writes of" << m_path;
        }
        createPrivately(m_path, m_calls);
    }
    read();
    // What cannot be read at all holds nothing a write could lose: it goes aside now rather than
    // at the first write, so the next start finds a file in its place and says nothing.
    if (m_access == Access::readWrite && m_unreadableEntry && !keepAsideIfAsked()) {
        createPrivately(m_path, m_calls);
        read();
    }
}

SettingsFileDefaults::~SettingsFileDefaults()
{
    sync();
}

QString SettingsFileDefaults::pathForSuite(const QString& configDirectory, const QString& suiteName)
{
    return QDir(configDirectory).filePath(suiteName + QStringLiteral(".conf"));
}

bool SettingsFileDefaults::contains(const QString& key) const
{
    return m_values.contains(key);
}

void SettingsFileDefaults::remove(const QString& key)
{
    if (m_values.contains(key)) {
        change(key, std::nullopt);
    }
}

bool SettingsFileDefaults::sync()
{
    m_writeQueued = false;
    const bool current = refresh();
    if (m_access == Access::readOnly) {
        return current;
    }
    if (m_pending.isEmpty()) {
        return true;
    }
    std::optional<WriteFailure> failure = write();
    if (failure && failure != m_loggedFailure) {
        qCWarning(lcPersistence).noquote() << "Writing defaults failed:" << m_path
                                           << (failure->description.isEmpty() ? failure->path : failure->description);
        m_loggedFailure = failure;
    } else if (!failure) {
        m_loggedFailure.reset();
    }
    const bool written = !failure;
    setWriteFailure(std::move(failure));
    return current && written;
}

void SettingsFileDefaults::keepAsideBeforeNextWrite()
{
    if (m_access == Access::readWrite) {
        m_keepAside = true;
    }
}

std::optional<QVariant> SettingsFileDefaults::value(const QString& key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend()) {
        return std::nullopt;
    }
    return *found;
}

void SettingsFileDefaults::setValue(const QString& key, const QVariant& stored)
{
    change(key, stored);
}

std::optional<SettingsFileDefaults::Stamp> SettingsFileDefaults::stampAt(const QString& path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return stampOf(status);
}

SettingsFileDefaults::Stamp SettingsFileDefaults::stampOf(const struct stat& status)
{
    return Stamp{.device = status.st_dev, .inode = status.st_ino, .size = status.st_size, .modified = status.st_mtim};
}

void SettingsFileDefaults::change(const QString& key, std::optional<QVariant> value)
{
    if (m_access == Access::readOnly) {
        return;
    }
    if (value) {
        m_values.insert(key, *value);
    } else {
        m_values.remove(key);
    }
    m_pending.insert(key, std::move(value));
    if (!std::exchange(m_writeQueued, true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_writeQueued) {
                    sync();
                }
            },
            Qt::QueuedConnection);
    }
}

bool SettingsFileDefaults::read()
{
    IniDocument::Contents contents;
    std::optional<Stamp> stamp;
    std::optional<RegularFile::Failure> failure;
    if (const auto file = RegularFile::open(m_path, maxFileSize)) {
        // Stamped from the descriptor read, so a file replaced meanwhile is noticed next time.
        struct stat status{};
        const int fd = (*file)->handle();
        if (::fstat(fd, &status) != 0) {
            failure = RegularFile::Failure{.cause = RegularFile::Failure::Cause::readError, .error = errno};
        } else if (const auto text = RegularFile::read(fd, maxFileSize); !text) {
            failure = text.error();
        } else {
            contents = IniDocument::read(*text);
            stamp = stampOf(status);
        }
    } else if (file.error().cause != RegularFile::Failure::Cause::missing) {
        failure = file.error();
    }
    if (failure) {
        qCWarning(lcPersistence).noquote() << "Reading defaults failed:" << m_path << failure->description(maxFileSize);
        if (m_access == Access::readOnly) {
            m_values.clear();
            m_readable = false;
            return false;
        }
        // The writer goes on with what it holds; what is at the path goes aside before the
        // first write, rather than being written over or blocking every write.
        m_keepAside = true;
        m_unreadableEntry = true;
        setFoundUnreadable(true);
        m_stamp = stampAt(m_path);
        m_readable = true;
        return true;
    }
    m_unreadableEntry = false;
    if (contents.unreadableLines > 0) {
        qCWarning(lcPersistence).noquote()
            << "Reading defaults:" << m_path << "has" << contents.unreadableLines << "lines that cannot be read";
        if (m_access == Access::readWrite) {
            m_keepAside = true;
            setFoundUnreadable(true);
        }
    }
    QMap<QString, QVariant>& values = contents.values;
    for (auto change = m_pending.cbegin(); change != m_pending.cend(); ++change) {
        if (change.value()) {
            values.insert(change.key(), *change.value());
        } else {
            values.remove(change.key());
        }
    }
    m_values = std::move(values);
    m_stamp = stamp;
    m_readable = true;
    return true;
}

bool SettingsFileDefaults::refresh()
{
    if (m_readable && stampAt(m_path) == m_stamp) {
        return true;
    }
    return read();
}

std::optional<Defaults::WriteFailure> SettingsFileDefaults::write()
{
    makeFolders(QFileInfo(m_path).absolutePath());
    if (const auto error = keepAsideIfAsked()) {
        return failureOf(*error);
    }
    PrivateFile file(m_path, m_calls);
    const QByteArray text = IniDocument::write(m_values);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        return failureOf(file.systemError());
    }
    m_pending.clear();
    m_stamp = stampAt(m_path);
    return std::nullopt;
}

std::optional<int> SettingsFileDefaults::keepAsideIfAsked()
{
    if (!m_keepAside) {
        return std::nullopt;
    }
    const auto kept = keepAside();
    if (!kept) {
        return kept.error();
    }
    m_keepAside = false;
    if (!kept->isEmpty()) {
        qCWarning(lcPersistence).noquote() << "Defaults file" << m_path << "kept aside as" << *kept;
        setKeptAsidePath(*kept);
    }
    return std::nullopt;
}

std::expected<QString, int> SettingsFileDefaults::keepAside()
{
    const QByteArray name = QFile::encodeName(m_path);
    struct stat entry{};
    if (::lstat(name.constData(), &entry) != 0) {
        if (errno == ENOENT) {
            return QString();
        }
        return std::unexpected(errno);
    }
    // A folder may hold anything of anybody's; it is not moved.
    if (S_ISDIR(entry.st_mode)) {
        return std::unexpected(EISDIR);
    }
    const auto named = asidePath(m_path, u"unreadable", entry);
    if (!named) {
        return std::unexpected(named.error());
    }
    const QString& aside = *named;
    if (const auto text = RegularFile::read(m_path, maxFileSize)) {
        // A file that reads stays where it is, a link to it a link; its copy goes aside.
        PrivateFile copy(aside, m_calls);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(*text) != text->size() || !copy.commit()) {
            return std::unexpected(copy.systemError());
        }
        return aside;
    }
    // Anything else is moved, so nothing is ever written through it.
    if (m_calls.rename(name.constData(), QFile::encodeName(aside).constData()) != 0) {
        return std::unexpected(errno);
    }
    // A file of ours that was too large or unreadable may hold the settings: owner-only.
    const QByteArray asideName = QFile::encodeName(aside);
    if (::lstat(asideName.constData(), &entry) == 0 && S_ISREG(entry.st_mode) && entry.st_uid == ::geteuid()) {
        if (const int fd = ::open(asideName.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
            static_cast<void>(m_calls.changeMode(fd, S_IRUSR | S_IWUSR));
            ::close(fd);
        }
    }
    return aside;
}

Defaults::WriteFailure SettingsFileDefaults::failureOf(int error) const
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return {.cause = WriteFailure::Cause::noSpace, .path = m_path};
    case EACCES:
    case EPERM:
    case EROFS:
        return {.cause = WriteFailure::Cause::notWritable, .path = QFileInfo(m_path).absolutePath()};
    case EISDIR:
        return {.cause = WriteFailure::Cause::folderInTheWay, .path = m_path};
    default:
        return {.cause = WriteFailure::Cause::other, .path = m_path, .description = describe(error)};
    }
}

} // namespace stelvane

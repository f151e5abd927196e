#include "app/foundation/SettingsFileDefaults.h"

#include "app/foundation/IniDocument.h"
#include "app/foundation/Logging.h"
#include "app/foundation/PrivateFile.h"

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
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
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
        createPrivately(m_path, m_calls);
    }
    read();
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
    // A file that cannot be read is not replaced: what it holds would be lost.
    const bool written = current && write();
    setWriteFailed(!written);
    return written;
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
    QMap<QString, QVariant> values;
    std::optional<Stamp> stamp;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) {
        qCWarning(lcPersistence).noquote() << "Reading defaults failed:" << m_path << describe(errno);
        m_readable = false;
        return false;
    }
    if (fd >= 0) {
        // Stamped from the descriptor read, so a file replaced meanwhile is noticed next time.
        struct stat status{};
        bool complete = ::fstat(fd, &status) == 0;
        QByteArray text;
        char chunk[16 * 1024];
        while (complete) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                complete = got == 0;
                break;
            }
            text.append(chunk, got);
        }
        const int error = errno;
        ::close(fd);
        if (!complete) {
            qCWarning(lcPersistence).noquote() << "Reading defaults failed:" << m_path << describe(error);
            m_readable = false;
            return false;
        }
        values = IniDocument::read(text);
        stamp = stampOf(status);
    }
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

bool SettingsFileDefaults::write()
{
    makeFolders(QFileInfo(m_path).absolutePath());
    if (const auto saved = PrivateFile::save(m_path, IniDocument::write(m_values), m_calls); !saved) {
        if (saved.error() != m_loggedFailure) {
            qCWarning(lcPersistence).noquote() << "Writing defaults failed:" << m_path << saved.error();
            m_loggedFailure = saved.error();
        }
        return false;
    }
    m_loggedFailure.clear();
    m_pending.clear();
    m_stamp = stampAt(m_path);
    return true;
}

} // namespace stelvane

#include "app/update/UpdateInstall.h"

#include "app/update/BundleInfo.h"
#include "app/update/Descriptor.h"
#include "app/update/ToolRunner.h"
#include "app/update/UpdateFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane::UpdateInstall {
namespace {

// The first eight characters of a fresh UUID's text form.
QString shortIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

QString newStagedName()
{
    return stagedPrefix.toString() + shortIdentifier() + stagedSuffix.toString();
}

bool isStagedName(const QString& name)
{
    return name.startsWith(stagedPrefix) && name.endsWith(stagedSuffix);
}

// One installation's traces: the unpacked folder and the names made beside the running
// bundle. Whatever way the installation leaves, they go with this object.
class Installation {
public:
    explicit Installation(const Options& options)
        : m_options(options)
    {
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    ~Installation()
    {
        // Errors are ignored: a copy left by a failure goes with the next installation's
        // leftovers, an unpacked folder with the download folder.
        for (const QString& name : m_dropBeside) {
            UpdateFolders::removeEntryIn(m_appFolder.get(), name);
        }
        if (!m_mountName.isEmpty()) {
            UpdateFolders::removeEntry(m_downloadFolder, m_mountName);
        }
    }

    Result run(const QString& archivePath, const QString& version, const QString& runningBundle)
    {
        const auto mount = unpack(archivePath);
        if (!mount) {
            return std::unexpected(mount.error());
        }
        const QString newBundle = QDir(*mount).filePath(newBundleName.toString());
        if (const Result checked = checkBundle(newBundle, version); !checked) {
            return checked;
        }
        if (!canReplace(runningBundle, m_options.isWritable)) {
            return std::unexpected(InstallFailure::notReplaceable);
        }
        // Nothing beside the running bundle has been touched up to here.
        const QFileInfo running(QDir::cleanPath(runningBundle));
        const QString appFolder = running.absolutePath();
        m_appFolder = Descriptor(::open(QFile::encodeName(appFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_appFolder.isOpen()) {
            return std::unexpected(InstallFailure::copy);
        }
        if (!canExchange()) {
            return std::unexpected(InstallFailure::notReplaceable);
        }
        removeLeftovers();
        // The copy goes into a folder made here exclusively, so nothing planted at its name is
        // ever written through; "-T" copies the bundle's contents into it rather than below.
        const QString staged = newStagedName();
        if (::mkdirat(m_appFolder.get(), QFile::encodeName(staged).constData(), 0700) != 0) {
            return std::unexpected(InstallFailure::copy);
        }
        m_dropBeside.append(staged);
        const QString stagedPath = QDir(appFolder).filePath(staged);
        if (!m_options.runTool(copyTool.toString(), {QStringLiteral("-a"), QStringLiteral("-T"), newBundle, stagedPath},
                copyTimeout)) {
            return std::unexpected(InstallFailure::copy);
        }
        // "cp -a" gave the copy's folder the archive's mode, which no signature covers.
        if (!setInstalledMode(staged)) {
            return std::unexpected(InstallFailure::copy);
        }
        if (const Result checked = checkBundle(stagedPath, version); !checked) {
            return checked;
        }
        return swap(running.fileName(), staged);
    }

private:
    // The archive unpacked into a new "mount-…" folder beside it, in its private download folder.
    std::expected<QString, InstallFailure> unpack(const QString& archivePath)
    {
        const QString folder = QFileInfo(archivePath).absolutePath();
        const QString name = mountPrefix.toString() + shortIdentifier();
        const Descriptor download(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // The mkdir is exclusive: a folder already at the name is not ours to fill or remove.
        if (!download.isOpen() || !UpdateFolders::isPrivateRoot(folder)
            || ::mkdirat(download.get(), QFile::encodeName(name).constData(), 0700) != 0) {
            return std::unexpected(InstallFailure::mount);
        }
        m_downloadFolder = folder;
        m_mountName = name;
        const Descriptor mount(::openat(
            download.get(), QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!mount.isOpen() || !ArchiveExtraction::extractFile(archivePath, mount.get(), m_options.limits)) {
            return std::unexpected(InstallFailure::mount);
        }
        return QDir(folder).filePath(name);
    }

    bool setInstalledMode(const QString& staged) const
    {
        const Descriptor folder(::openat(
            m_appFolder.get(), QFile::encodeName(staged).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        return folder.isOpen() && ::fchmod(folder.get(), installedFolderMode) == 0;
    }

    Result checkBundle(const QString& bundle, const QString& version) const
    {
        if (!isDirectory(bundle)) {
            return std::unexpected(InstallFailure::wrongApp);
        }
        if (const Result read = verifyBundle(bundle, version); !read) {
            return read;
        }
        return BundleSignature::verify(bundle, m_options.requirement);
    }

    void removeLeftovers() const
    {
        for (const std::string& name : namesIn(m_appFolder.get()).value_or(std::vector<std::string>{})) {
            const QString decoded = QFile::decodeName(QByteArray::fromStdString(name));
            if (isStagedName(decoded)) {
                UpdateFolders::removeEntryIn(m_appFolder.get(), decoded);
            }
        }
    }

    // Whether the app's folder exchanges two entries in one step, which depends on its
    // filesystem: tried on two empty folders of our own, named as leftovers are so that a crash
    // leaves nothing the next installation would not remove. Two renames instead would leave a
    // moment with nothing at the app's path, so without the exchange nothing is installed here.
    bool canExchange() const
    {
        const QByteArray first = QFile::encodeName(newStagedName());
        const QByteArray second = QFile::encodeName(newStagedName());
        const int folder = m_appFolder.get();
        const bool firstMade = ::mkdirat(folder, first.constData(), 0700) == 0;
        const bool secondMade = firstMade && ::mkdirat(folder, second.constData(), 0700) == 0;
        const bool exchanged
            = secondMade && m_options.rename(folder, first.constData(), second.constData(), RENAME_EXCHANGE) == 0;
        if (secondMade) {
            UpdateFolders::removeEntryIn(folder, QFile::decodeName(second));
        }
        if (firstMade) {
            UpdateFolders::removeEntryIn(folder, QFile::decodeName(first));
        }
        return exchanged;
    }

    // The new bundle takes the running name and the old one the staged name in one exchange.
    // The copy reaches the disk before it, and the exchange before the old bundle is dropped,
    // so a power cut at any moment leaves one whole bundle at the app's path. A failure leaves
    // the running bundle at its name.
    Result swap(const QString& runningName, const QString& staged)
    {
        if (m_options.flushFilesystem(m_appFolder.get()) != 0) {
            return std::unexpected(InstallFailure::copy);
        }
        const QByteArray running = QFile::encodeName(runningName);
        const QByteArray copy = QFile::encodeName(staged);
        if (m_options.rename(m_appFolder.get(), copy.constData(), running.constData(), RENAME_EXCHANGE) != 0) {
            return std::unexpected(InstallFailure::swap);
        }
        // The new bundle is in place either way; an exchange that may not have reached the disk
        // keeps the old one, for the next installation to remove as a leftover.
        if (m_options.flushFolder(m_appFolder.get()) != 0) {
            m_dropBeside.removeAll(staged);
        }
        return {};
    }

    const Options& m_options;
    QString m_downloadFolder;
    QString m_mountName;
    Descriptor m_appFolder{-1};
    QStringList m_dropBeside;
};

bool accessForWriting(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

int renameInFolder(int folderFd, const char* from, const char* to, unsigned flags)
{
    return ::renameat2(folderFd, from, folderFd, to, flags) == 0 ? 0 : errno;
}

int flushFilesystemOf(int fd)
{
    return ::syncfs(fd) == 0 ? 0 : errno;
}

int flushItem(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The caller's side of one installation: a child of its context that owns the worker thread
// and hands the outcome over on the context's thread.
class InstallRun : public QObject {
public:
    InstallRun(std::function<Result()> work, QObject* context, std::function<void(Result)> done)
        : QObject(context)
        , m_done(std::move(done))
    {
        m_thread.reset(QThread::create([this, work = std::move(work)] {
            const Result result = work();
            QMetaObject::invokeMethod(this, [this, result] { deliver(result); }, Qt::QueuedConnection);
        }));
        m_thread->setObjectName(QStringLiteral("stelvane-update-install"));
        m_thread->start();
    }

    // An installation cannot be stopped half-way; its end is awaited.
    ~InstallRun() override { m_thread->wait(); }

private:
    void deliver(const Result& result)
    {
        auto done = std::move(m_done);
        deleteLater();
        if (done) {
            done(result);
        }
    }

    std::unique_ptr<QThread> m_thread;
    std::function<void(Result)> m_done;
};

} // namespace

Options withDefaults(Options options)
{
    if (!options.isWritable) {
        options.isWritable = accessForWriting;
    }
    if (!options.runTool) {
        options.runTool = [](const QString& tool, const QStringList& arguments, std::chrono::milliseconds timeout) {
            return stelvane::runTool(tool, arguments, timeout);
        };
    }
    if (!options.rename) {
        options.rename = renameInFolder;
    }
    if (!options.flushFilesystem) {
        options.flushFilesystem = flushFilesystemOf;
    }
    if (!options.flushFolder) {
        options.flushFolder = flushItem;
    }
    return options;
}

bool canReplace(const QString& bundlePath, const std::function<bool(const QString&)>& isWritable)
{
    const auto& writable = isWritable ? isWritable : accessForWriting;
    const QString path = QDir::cleanPath(bundlePath);
    const QFileInfo bundle(path);
    const QString name = bundle.fileName();
    return name.endsWith(u".app") && name.size() > 4 && !path.contains(u"/AppTranslocation/")
        && writable(bundle.absolutePath()) && writable(path);
}

Result verifyBundle(const QString& bundlePath, const QString& version)
{
    const auto info = BundleInfo::readBundle(bundlePath);
    if (!info || info->identifier() != BundleInfo::applicationIdentifier || info->shortVersion() != version) {
        return std::unexpected(InstallFailure::wrongApp);
    }
    return {};
}

bool isDirectory(const QString& path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

Result installSynchronously(
    const QString& archivePath, const QString& version, const QString& runningBundle, const Options& options)
{
    const Options complete = withDefaults(options);
    Installation installation(complete);
    return installation.run(archivePath, version, runningBundle);
}

void install(const QString& archivePath, const UpdateManifest& manifest, const QString& runningBundle,
    const Options& options, QObject* context, std::function<void(Result)> done)
{
    new InstallRun(
        [archivePath, version = manifest.version, runningBundle, options = withDefaults(options)] {
            return installSynchronously(archivePath, version, runningBundle, options);
        },
        context, std::move(done));
}

} // namespace stelvane::UpdateInstall

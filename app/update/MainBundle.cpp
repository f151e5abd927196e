/*
 * Finds the application bundle from the executable's path and the folders around it, then reads
 * its information. For "/opt/X.app/bin/x" the program's folder is "bin", so the candidate is
 * "/opt/X.app".
 */
#include "app/update/MainBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace stelvane {

std::optional<MainBundle> MainBundle::locate(const QString& executablePath)
{
    const QFileInfo program(executablePath);
    if (!program.isAbsolute()) {
        return std::nullopt;
    }
    const QDir binFolder = program.dir();
    if (binFolder.dirName() != u"bin") {
        return std::nullopt;
    }
    const QString bundlePath = QFileInfo(binFolder.absolutePath()).absolutePath();
    struct stat info{};
    // A folder named just ".app" does not count. lstat does not follow a link, so the information
    // file must itself be a regular file.
    if (!bundlePath.endsWith(u".app") || bundlePath.section(u'/', -1) == u".app"
        || ::lstat(QFile::encodeName(QDir(bundlePath).filePath(BundleInfo::infoPath.toString())).constData(), &info)
            != 0
        || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return MainBundle{.path = bundlePath, .info = BundleInfo::readBundle(bundlePath)};
}

std::optional<QString> MainBundle::shortVersion(const std::optional<MainBundle>& bundle)
{
    return bundle && bundle->info ? bundle->info->shortVersion() : std::nullopt;
}

} // namespace stelvane

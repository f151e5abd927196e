/*
 * Builds a timestamped name beside a file and probes the disk for the first free variant, without
 * creating or renaming anything.
 */
#include "app/foundation/AsidePath.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <cerrno>

namespace stelvane {

namespace {

bool entryExists(const QString& path)
{
    struct stat status{};
    // lstat does not follow links, so a dangling symbolic link counts as taken too.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace

std::expected<QString, int> asidePath(const QString& path, QStringView label, const struct stat& entry)
{
    QString stem = path;
    stem.append(u'.').append(label).append(u'-').append(
        QDateTime::fromSecsSinceEpoch(entry.st_mtim.tv_sec, QTimeZone::utc())
            .toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString aside = stem;
    for (int n = 2; entryExists(aside); ++n) {
        // Reached with 100 only when the plain name and "-2" to "-99" all exist.
        if (n > 99) {
            return std::unexpected(EEXIST);
        }
        aside = stem + u'-' + QString::number(n);
    }
    return aside;
}

} // namespace stelvane

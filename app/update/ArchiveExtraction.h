#pragma once

#include "app/foundation/RawEnum.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <expected>
#include <utility>

namespace stelvane {

// Why an archive was refused. The installer reports every one as mount.
enum class ArchiveRefusal {
    unreadable, // not a tar archive in a supported compression, or damaged
    unsafeName, // an absolute or empty name, a ".." component, or a name too long or too deep
    forbiddenType, // a hard link, a device, a pipe, a socket or an unknown type
    linkEscapes, // a link whose target is absolute or leads out of the destination
    throughLink, // an entry that would be written through a link, or over an earlier entry
    tooLarge, // the unpacked total passes the byte limit
    tooManyEntries, // the entry count passes its limit
    writeFailed, // the destination could not be written
};

template <>
struct EnumCases<ArchiveRefusal> {
    static constexpr std::array values{
        std::pair{ArchiveRefusal::unreadable, u"unreadable"},
        std::pair{ArchiveRefusal::unsafeName, u"unsafeName"},
        std::pair{ArchiveRefusal::forbiddenType, u"forbiddenType"},
        std::pair{ArchiveRefusal::linkEscapes, u"linkEscapes"},
        std::pair{ArchiveRefusal::throughLink, u"throughLink"},
        std::pair{ArchiveRefusal::tooLarge, u"tooLarge"},
        std::pair{ArchiveRefusal::tooManyEntries, u"tooManyEntries"},
        std::pair{ArchiveRefusal::writeFailed, u"writeFailed"},
    };
};

// Unpacking a downloaded release (a tar archive, plain or compressed with xz, gzip, bzip2 or
// zstd) into a folder of ours, entry by entry, without a shell or a tool in between. The
// archive is outside input: the first entry that could reach outside the folder, replace
// something already unpacked, or pass the limits refuses the whole archive. What was unpacked
// before it stays for the caller to remove.
namespace ArchiveExtraction {

struct Limits {
    qint64 maxBytes = qint64{1024} * 1024 * 1024; // the unpacked size of all files together
    qint64 maxEntries = 50'000;
};

// Deeper names are refused: the no-follow removal of an unpacked tree stops at 128 levels.
inline constexpr int maxDepth = 64;
inline constexpr qsizetype maxNameLength = 4096;

using Result = std::expected<void, ArchiveRefusal>;

// Unpacks the archive file into the folder open as destinationFd, which should be empty.
// Files get only their permission bits (never setuid, setgid or sticky) and belong to the
// user; folders get theirs once everything is in. Links are made as they are, never followed.
Result extractFile(const QString& archivePath, int destinationFd, const Limits& limits = {});
// The same for an archive held in memory.
Result extractBytes(QByteArrayView archive, int destinationFd, const Limits& limits = {});

} // namespace ArchiveExtraction

} // namespace stelvane

/*
 * Turns a bundle's tree into a sorted text list and reads such text back in exactly one accepted
 * spelling. A scan takes two passes: structure() walks the tree for paths, types, modes and link
 * targets and sorts them, then addDigests() hashes the files among those entries. toBytes() and
 * parse() mirror each other, so a change to the format has to be made in both. linksStayInside()
 * works from the entries alone, without looking at the disk, so it can also judge links that are
 * not unpacked yet.
 */
#include "app/update/BundleFileList.h"

#include "app/update/Descriptor.h"

#include <QList>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane {
namespace {

constexpr QByteArrayView magic = "stelvane-bundle-files";
// In bytes; the list's text holds two hex digits for each, 64 characters in all.
constexpr int digestSize = 32;
constexpr unsigned permissionBits = 0777;
constexpr unsigned othersWrite = S_IWGRP | S_IWOTH;
// Deeper bundles than this are refused; each level holds one descriptor open while listed.
constexpr int maxDepth = 64;
// The most links followed while resolving one link, as the system allows.
constexpr int maxLinkHops = 40;
constexpr qsizetype hashChunk = 1024 * 1024;

// Tabs separate the list's fields and newlines its lines, so refusing control characters keeps a
// name or link target from breaking a line apart. Empty text is refused too.
bool isTextWithoutControls(QByteArrayView text)
{
    return !text.isEmpty() && text.isValidUtf8() && std::none_of(text.begin(), text.end(), [](char c) {
        // Without the cast a UTF-8 byte such as 0xC3 would be negative where char is signed, and
        // would count as a control character.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

bool isComponent(QByteArrayView name)
{
    return isTextWithoutControls(name) && name != "." && name != ".." && !name.contains('/');
}

// Splitting keeps empty parts, so a leading, trailing or doubled slash shows up as an empty
// component and is refused: "/a" splits into "" and "a".
bool isRelativePath(QByteArrayView path)
{
    if (path.isEmpty()) {
        return false;
    }
    for (const QByteArray& component : path.toByteArray().split('/')) {
        if (!isComponent(component)) {
            return false;
        }
    }
    return true;
}

// These words are the stored spelling. typeFromName() compares against them, so a new type needs a
// case here and a place in the list there.
QByteArrayView typeName(BundleEntry::Type type)
{
    switch (type) {
    case BundleEntry::Type::directory:
        return "dir";
    case BundleEntry::Type::file:
        return "file";
    case BundleEntry::Type::link:
        return "link";
    }
    return {};
}

std::optional<BundleEntry::Type> typeFromName(QByteArrayView name)
{
    for (const auto type : {BundleEntry::Type::directory, BundleEntry::Type::file, BundleEntry::Type::link}) {
        if (name == typeName(type)) {
            return type;
        }
    }
    return std::nullopt;
}

// Padded to four octal digits: 0644 becomes "0644" and 0 becomes "0000". modeFromText() insists on
// that width.
QByteArray modeText(unsigned mode)
{
    return QByteArray::number(mode, 8).rightJustified(4, '0');
}

std::optional<unsigned> modeFromText(QByteArrayView text)
{
    if (text.size() != 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        return std::nullopt;
    }
    bool ok = false;
    const unsigned mode = text.toByteArray().toUInt(&ok, 8);
    // Four octal digits reach up to 07777, so this bound turns away the special bits: "4755" is
    // well formed but above 0777.
    return ok && mode <= permissionBits ? std::optional(mode) : std::nullopt;
}

// Upper case is refused because toHex() writes lower case. Empty text passes, so the caller checks
// the length.
bool isLowerHex(QByteArrayView text)
{
    return std::all_of(
        text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The result is plain ASCII without tabs, which is why headerValue() can read it as Latin-1 and
// needs no check for a second tab.
bool isIdentifier(QByteArrayView text)
{
    return !text.isEmpty() && text.size() <= 255 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

// Whole paths from the bundle root are compared, so an item with the same last name in another
// folder is still listed. The scan skips these paths, while parse() refuses a list that names
// them.
bool isExcluded(QByteArrayView path)
{
    return path == BundleFileList::listPath || path == BundleFileList::signaturePath;
}

// The field count depends on the type: path, type and mode for a folder, and a fourth field for a
// file (its digest) or a link (its target). The minimum of three is checked first, since the lines
// after it index that far.
std::optional<BundleEntry> parseEntry(const QList<QByteArray>& fields)
{
    if (fields.size() < 3 || !isRelativePath(fields[0])) {
        return std::nullopt;
    }
    const auto type = typeFromName(fields[1]);
    const auto mode = modeFromText(fields[2]);
    if (!type || !mode) {
        return std::nullopt;
    }
    BundleEntry entry;
    entry.path = fields[0];
    entry.type = *type;
    entry.mode = *mode;
    switch (*type) {
    case BundleEntry::Type::directory:
        return fields.size() == 3 ? std::optional(entry) : std::nullopt;
    case BundleEntry::Type::file:
        if (fields.size() != 4 || fields[3].size() != 2 * digestSize || !isLowerHex(fields[3])) {
            return std::nullopt;
        }
        entry.digest = QByteArray::fromHex(fields[3]);
        return entry;
    case BundleEntry::Type::link:
        if (fields.size() != 4 || !isTextWithoutControls(fields[3])) {
            return std::nullopt;
        }
        entry.target = fields[3];
        return entry;
    }
    return std::nullopt;
}

std::optional<QString> headerValue(QByteArrayView line, QByteArrayView name)
{
    const auto tab = line.indexOf('\t');
    if (tab < 0 || line.first(tab) != name || !isIdentifier(line.sliced(tab + 1))) {
        return std::nullopt;
    }
    return QString::fromLatin1(line.sliced(tab + 1));
}

using Entries = std::vector<BundleEntry>;

// Adds what lies under one open folder to `out`, each folder ahead of its contents, and calls
// itself with that folder's path as the prefix. Its order does not matter, since structure() sorts
// afterwards. On failure `out` holds a partial list, which structure() discards.
std::expected<void, BundleScanFailure> walk(int directoryFd, const QByteArray& prefix, int depth, Entries& out)
{
    // The root is depth 0, so a folder 64 levels down is still listed and one at level 65 is
    // refused, even if empty.
    if (depth > maxDepth) {
        return std::unexpected(BundleScanFailure::forbiddenItem);
    }
    const auto names = namesIn(directoryFd);
    if (!names) {
        return std::unexpected(BundleScanFailure::unreadable);
    }
    for (const std::string& name : *names) {
        const QByteArray bytes = QByteArray::fromStdString(name);
        if (!isComponent(bytes)) {
            return std::unexpected(BundleScanFailure::forbiddenItem);
        }
        BundleEntry entry;
        entry.path = prefix.isEmpty() ? bytes : prefix + '/' + bytes;
        if (isExcluded(entry.path)) {
            continue;
        }
        struct stat status{};
        if (::fstatat(directoryFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return std::unexpected(BundleScanFailure::unreadable);
        }
        // A link's own mode means nothing; anything else another account could write is refused.
        if ((status.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) != 0
            || (!S_ISLNK(status.st_mode) && (status.st_mode & othersWrite) != 0)) {
            return std::unexpected(BundleScanFailure::forbiddenItem);
        }
        entry.mode = status.st_mode & permissionBits;
        if (S_ISREG(status.st_mode)) {
            entry.type = BundleEntry::Type::file;
            out.push_back(std::move(entry));
        } else if (S_ISLNK(status.st_mode)) {
            entry.type = BundleEntry::Type::link;
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length = ::readlinkat(directoryFd, name.c_str(), target.data(), target.size());
            // readlinkat() cuts a long target without an error and adds no terminator, so a result
            // that fills the buffer is treated as cut off.
            if (length < 0 || length >= target.size()) {
                return std::unexpected(BundleScanFailure::unreadable);
            }
            target.truncate(length);
            if (!isTextWithoutControls(target)) {
                return std::unexpected(BundleScanFailure::forbiddenItem);
            }
            entry.target = target;
            out.push_back(std::move(entry));
        } else if (S_ISDIR(status.st_mode)) {
            entry.type = BundleEntry::Type::directory;
            // If a link has taken the folder's place since fstatat() looked, this open fails
            // instead of leading elsewhere.
            const Descriptor child(
                ::openat(directoryFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.isOpen()) {
                return std::unexpected(BundleScanFailure::unreadable);
            }
            // Copied first, because the move on the next line takes the path out of `entry`.
            const QByteArray childPrefix = entry.path;
            out.push_back(std::move(entry));
            if (auto listed = walk(child.get(), childPrefix, depth + 1, out); !listed) {
                return listed;
            }
        } else {
            return std::unexpected(BundleScanFailure::forbiddenItem);
        }
    }
    return {};
}

} // namespace

// Writes the entries in the order they stand and checks nothing. For parse() to accept the result
// they must be sorted by path and every file must have its digest. With tabs shown as spaces, a
// link's line reads "a/b link 0777 ../c".
QByteArray BundleFileList::toBytes() const
{
    QByteArray bytes;
    bytes += magic.toByteArray() + '\t' + QByteArray::number(formatVersion) + '\n';
    bytes += "team\t" + teamIdentifier.toUtf8() + '\n';
    bytes += "identifier\t" + bundleIdentifier.toUtf8() + '\n';
    for (const BundleEntry& entry : entries) {
        bytes += entry.path + '\t' + typeName(entry.type).toByteArray() + '\t' + modeText(entry.mode);
        if (entry.type == BundleEntry::Type::file) {
            bytes += '\t' + entry.digest.toHex();
        } else if (entry.type == BundleEntry::Type::link) {
            bytes += '\t' + entry.target;
        }
        bytes += '\n';
    }
    return bytes;
}

std::optional<BundleFileList> BundleFileList::parse(QByteArrayView bytes)
{
    // The size is tested before anything is copied. The final newline is required and then
    // dropped, so that split() gives no empty last line.
    if (bytes.size() > maxListSize || !bytes.endsWith('\n')) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = bytes.first(bytes.size() - 1).toByteArray().split('\n');
    // Comparing the whole first line refuses any other format version as well. Three header lines
    // with no entries after them are still a valid list.
    if (lines.size() < 3 || lines[0] != magic.toByteArray() + '\t' + QByteArray::number(formatVersion)) {
        return std::nullopt;
    }
    auto team = headerValue(lines[1], "team");
    auto identifier = headerValue(lines[2], "identifier");
    if (!team || !identifier) {
        return std::nullopt;
    }
    BundleFileList list{.teamIdentifier = std::move(*team), .bundleIdentifier = std::move(*identifier), .entries = {}};
    list.entries.reserve(static_cast<size_t>(lines.size() - 3));
    for (qsizetype index = 3; index < lines.size(); ++index) {
        auto entry = parseEntry(lines[index].split('\t'));
        // Paths must rise strictly, which rules out duplicates along with disorder: a second "a"
        // is not greater than the first.
        if (!entry || isExcluded(entry->path) || (!list.entries.empty() && !(list.entries.back().path < entry->path))) {
            return std::nullopt;
        }
        list.entries.push_back(std::move(*entry));
    }
    // Anything the checks above let through in another spelling differs from the canonical bytes.
    if (list.toBytes() != bytes) {
        return std::nullopt;
    }
    return list;
}

namespace BundleScan {

// Sorted by the bytes of the whole path, the order parse() demands, which can differ from the
// walk's: "a-b" comes before "a/c" because '-' is 0x2d and '/' is 0x2f. Digests are still empty in
// the result.
std::expected<std::vector<BundleEntry>, BundleScanFailure> structure(int bundleFd)
{
    Entries entries;
    if (auto listed = walk(bundleFd, {}, 0, entries); !listed) {
        return std::unexpected(listed.error());
    }
    std::sort(
        entries.begin(), entries.end(), [](const BundleEntry& a, const BundleEntry& b) { return a.path < b.path; });
    return entries;
}

// Fills the digests in place and passes over folders and links. After a failure, the entries
// before the failing one keep their new digests.
std::expected<void, BundleScanFailure> addDigests(int bundleFd, std::vector<BundleEntry>& entries)
{
    for (BundleEntry& entry : entries) {
        if (entry.type != BundleEntry::Type::file) {
            continue;
        }
        // Non-blocking, so a pipe put in a file's place cannot hold the open up.
        const Descriptor file = openBeneath(bundleFd, entry.path.toStdString(), O_RDONLY | O_NONBLOCK);
        struct stat status{};
        if (!file.isOpen() || ::fstat(file.get(), &status) != 0) {
            return std::unexpected(BundleScanFailure::unreadable);
        }
        // The type is checked again on the open file, since the item may have been replaced after
        // structure() saw it.
        if (!S_ISREG(status.st_mode)) {
            return std::unexpected(BundleScanFailure::forbiddenItem);
        }
        auto digest = sha256Of(file.get(), hashChunk);
        if (!digest) {
            return std::unexpected(BundleScanFailure::unreadable);
        }
        entry.digest = std::move(*digest);
    }
    return {};
}

// A component counts as a link just when the entries list one at that path; any other name is
// taken as an ordinary one, whether it exists or not. Entries of other types do not affect the
// answer.
bool linksStayInside(const std::vector<BundleEntry>& entries)
{
    // Points into `entries`, which stays unchanged for the whole call.
    std::map<QByteArray, const BundleEntry*> links;
    for (const BundleEntry& entry : entries) {
        if (entry.type == BundleEntry::Type::link) {
            links.emplace(entry.path, &entry);
        }
    }
    for (const auto& [path, link] : links) {
        // Resolved as the system would: the link's folder, then the target's components, each
        // listed link met on the way replaced by its own target. Going above the root escapes.
        QList<QByteArray> resolved = path.split('/');
        resolved.removeLast();
        QList<QByteArray> pending = link->target.split('/');
        if (link->target.startsWith('/')) {
            return false;
        }
        // Counted afresh for each starting link. A loop such as a -> b with b -> a keeps replacing
        // one by the other until the count passes 40, and is refused.
        int hops = 0;
        while (!pending.isEmpty()) {
            const QByteArray component = pending.takeFirst();
            if (component.isEmpty() || component == ".") {
                continue;
            }
            if (component == "..") {
                // For a link at x/l with target "../../y", the first ".." removes x and the second
                // finds nothing left, so the link escapes.
                if (resolved.isEmpty()) {
                    return false;
                }
                resolved.removeLast();
                continue;
            }
            resolved.append(component);
            const auto inner = links.find(resolved.join('/'));
            if (inner == links.end()) {
                continue;
            }
            if (++hops > maxLinkHops || inner->second->target.startsWith('/')) {
                return false;
            }
            // The inner link's name gives way to its target, whose parts go ahead of those still
            // pending. If d points to a/b, the target "d/../c" becomes "a/b/../c" and ends at a/c;
            // cancelling ".." against d by text would give c.
            resolved.removeLast();
            pending = inner->second->target.split('/') + pending;
        }
    }
    return true;
}

} // namespace BundleScan

} // namespace stelvane

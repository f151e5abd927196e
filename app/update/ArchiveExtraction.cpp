/*
 * Reads a tar stream through libarchive and recreates its folders, files and links under an open
 * folder descriptor. The two entry points differ in how they open the archive; after that one
 * Extractor takes the entries in order, checking count, type and name before it opens the parent
 * folder and writes. Links and folders are also remembered, because two steps must wait for the
 * last entry: judging the links together and giving the folders their modes. A failure at any step
 * ends the run and leaves what was already made on disk.
 */
#include "app/update/ArchiveExtraction.h"

#include "app/update/BundleFileList.h"
#include "app/update/Descriptor.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace stelvane::ArchiveExtraction {
namespace {

constexpr size_t readBlockSize = 64 * 1024;
// Masks off setuid, setgid and sticky, so an entry with mode 04755 is unpacked as 0755.
constexpr mode_t permissionBits = 0777;

using ArchivePtr = std::unique_ptr<struct archive, decltype(&archive_read_free)>;

// A reader for tar archives only, plain or compressed, that never starts an outside program:
// a filter that libarchive could only run through one refuses the archive.
ArchivePtr newReader()
{
    ArchivePtr reader(archive_read_new(), archive_read_free);
    // Anything but ARCHIVE_OK counts as failure here because libarchive answers with a warning,
    // not an error, when it could run a filter only through an outside program.
    if (!reader || archive_read_support_format_tar(reader.get()) != ARCHIVE_OK
        || archive_read_support_filter_none(reader.get()) != ARCHIVE_OK
        || archive_read_support_filter_xz(reader.get()) != ARCHIVE_OK
        || archive_read_support_filter_gzip(reader.get()) != ARCHIVE_OK
        || archive_read_support_filter_bzip2(reader.get()) != ARCHIVE_OK
        || archive_read_support_filter_zstd(reader.get()) != ARCHIVE_OK) {
        return ArchivePtr(nullptr, archive_read_free);
    }
    return reader;
}

// The components of an entry's name, with empty and "." components left out. Nothing for an
// absolute name, a ".." component, or a name too long or too deep.
std::optional<std::vector<std::string>> componentsOf(const char* name)
{
    if (!name) {
        return std::nullopt;
    }
    const std::string_view text(name);
    if (text.starts_with('/') || std::ssize(text) > maxNameLength) {
        return std::nullopt;
    }
    std::vector<std::string> components;
    size_t start = 0;
    // The bound is inclusive because a name ending in a slash leaves an empty last part at
    // text.size(); the step after it, to size + 1, ends the loop. "a//./b" gives a and b, "a/"
    // gives a, and an empty name gives no components.
    while (start <= text.size()) {
        const size_t slash = std::min(text.find('/', start), text.size());
        const std::string_view component = text.substr(start, slash - start);
        start = slash + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        // Empty and "." parts were dropped before this count, so "a/./b" is two deep. The 64th
        // component is accepted and the 65th refused.
        if (component == ".." || std::ssize(components) >= maxDepth) {
            return std::nullopt;
        }
        components.emplace_back(component);
    }
    return components;
}

// Joins the first `count` components with slashes; one less than their number gives the parent's
// path. `count` must not exceed the size.
std::string joined(const std::vector<std::string>& components, size_t count)
{
    std::string path;
    for (size_t index = 0; index < count; ++index) {
        if (index > 0) {
            path += '/';
        }
        path += components[index];
    }
    return path;
}

// write() may take fewer bytes than offered, so the rest is offered again until none is left. An
// interrupted call is repeated, and a size of 0 succeeds without writing.
bool writeAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 counts as failure as well; otherwise the loop could go round without
        // progress.
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Holds the state of one extraction: the totals checked against the limits, and the links and
// folders needed after the last entry. Nothing resets them, so one object serves one run. The
// destination descriptor is borrowed: work starts from duplicates of it and it stays open for the
// caller.
class Extractor {
public:
    Extractor(int destinationFd, const Limits& limits)
        : m_destination(destinationFd)
        , m_limits(limits)
    {
    }

    Result run(struct archive* reader)
    {
        for (;;) {
            struct archive_entry* entry = nullptr;
            const int status = archive_read_next_header(reader, &entry);
            if (status == ARCHIVE_EOF) {
                break;
            }
            // A warning is refused like an error, so an entry libarchive had trouble with is not
            // unpacked.
            if (status != ARCHIVE_OK) {
                return std::unexpected(ArchiveRefusal::unreadable);
            }
            if (const Result done = extractEntry(reader, entry); !done) {
                return done;
            }
        }
        // A link can escape through another one unpacked after it, so all are judged together.
        if (!BundleScan::linksStayInside(m_links)) {
            return std::unexpected(ArchiveRefusal::linkEscapes);
        }
        return applyFolderModes();
    }

private:
    struct Folder {
        std::vector<std::string> components;
        mode_t mode = 0;
    };

    Result extractEntry(struct archive* reader, struct archive_entry* entry)
    {
        // Counted before any other check, so "./" entries count as well. With a limit of 3 the
        // fourth entry is refused.
        if (++m_entries > m_limits.maxEntries) {
            return std::unexpected(ArchiveRefusal::tooManyEntries);
        }
        // Asked separately because a tar hard link carries its target in a field of its own, and
        // its file type may still read as a regular file.
        if (archive_entry_hardlink(entry)) {
            return std::unexpected(ArchiveRefusal::forbiddenType);
        }
        const mode_t type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
            return std::unexpected(ArchiveRefusal::forbiddenType);
        }
        auto components = componentsOf(archive_entry_pathname(entry));
        if (!components) {
            return std::unexpected(ArchiveRefusal::unsafeName);
        }
        if (components->empty()) {
            // "./", the destination itself, is fine as a folder and nothing else.
            return type == AE_IFDIR ? Result{} : std::unexpected(ArchiveRefusal::unsafeName);
        }
        // This may create missing parents, so an entry refused further on can still leave new
        // folders behind.
        auto parent = openParent(*components);
        if (!parent) {
            return std::unexpected(parent.error());
        }
        // Points into the last component's string. Moving the vector into a Folder hands over its
        // storage without moving the strings, so the pointer stays good for makeFolder.
        const char* name = components->back().c_str();
        const mode_t mode = archive_entry_perm(entry) & permissionBits;
        switch (type) {
        case AE_IFDIR:
            return makeFolder(parent->get(), name, Folder{std::move(*components), mode});
        case AE_IFLNK:
            return makeLink(parent->get(), name, joined(*components, components->size()), archive_entry_symlink(entry));
        default:
            return writeFile(reader, entry, parent->get(), name, mode);
        }
    }

    // The folder that holds the entry, opened one component at a time without following a
    // link; missing folders on the way are made.
    std::expected<Descriptor, ArchiveRefusal> openParent(const std::vector<std::string>& components) const
    {
        // Starts from a duplicate, so replacing or handing out `current` does not give away the
        // caller's descriptor.
        Descriptor current(::dup(m_destination));
        // Stops before the last component, which is the entry's own name: "a/b/c" opens a, then b.
        // A single component skips the loop and yields the destination itself.
        for (size_t index = 0; index + 1 < components.size() && current.isOpen(); ++index) {
            const char* name = components[index].c_str();
            constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
            Descriptor next(::openat(current.get(), name, flags));
            // mkdirat gives no descriptor, so the new folder is opened with the same no-follow
            // flags. It gets 0755 less the umask and keeps that unless the archive has an entry of
            // its own for it.
            if (!next.isOpen() && errno == ENOENT && ::mkdirat(current.get(), name, 0755) == 0) {
                next = Descriptor(::openat(current.get(), name, flags));
            }
            // ELOOP or ENOTDIR means that a link or a file stands where a folder is needed, as
            // when "a" was unpacked as a file and "a/b" follows. Which of the two a link gives
            // depends on the system.
            if (!next.isOpen()) {
                return std::unexpected(
                    errno == ELOOP || errno == ENOTDIR ? ArchiveRefusal::throughLink : ArchiveRefusal::writeFailed);
            }
            current = std::move(next);
        }
        if (!current.isOpen()) {
            return std::unexpected(ArchiveRefusal::writeFailed);
        }
        return current;
    }

    // Made owner-only for now, so its contents can go in whatever its own mode; the mode
    // follows at the end. A folder met again is fine.
    Result makeFolder(int parentFd, const char* name, Folder folder)
    {
        if (::mkdirat(parentFd, name, 0700) != 0) {
            struct stat status{};
            if (errno != EEXIST) {
                return std::unexpected(ArchiveRefusal::writeFailed);
            }
            // EEXIST tells just that the name is taken. The look must not follow links, or a link
            // to a folder would pass for the folder.
            if (::fstatat(parentFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode)) {
                return std::unexpected(ArchiveRefusal::throughLink);
            }
        }
        m_folders.push_back(std::move(folder));
        return {};
    }

    Result makeLink(int parentFd, const char* name, std::string path, const char* target)
    {
        if (!target || *target == '\0') {
            return std::unexpected(ArchiveRefusal::linkEscapes);
        }
        BundleEntry link;
        link.path = QByteArray::fromStdString(path);
        link.type = BundleEntry::Type::link;
        link.target = target;
        // Judged alone before it is made, so a link that escapes by itself does not reach the
        // disk; run() judges it again with the others. The full path matters: target "../c" stays
        // inside for a link at a/b, where it names c, but escapes for a link at b.
        if (!BundleScan::linksStayInside({link})) {
            return std::unexpected(ArchiveRefusal::linkEscapes);
        }
        if (::symlinkat(target, parentFd, name) != 0) {
            return std::unexpected(errno == EEXIST ? ArchiveRefusal::throughLink : ArchiveRefusal::writeFailed);
        }
        m_links.push_back(std::move(link));
        return {};
    }

    Result writeFile(struct archive* reader, struct archive_entry* entry, int parentFd, const char* name, mode_t mode)
    {
        // An entry without a stated size passes as 0 here; the read loop below counts its real
        // bytes.
        const la_int64_t declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (declared < 0) {
            return std::unexpected(ArchiveRefusal::unreadable);
        }
        // Subtracting instead of adding avoids overflow, since the total is within the limit
        // whenever a file starts. With a limit of 100 and 80 used, a declared size of 30 is
        // refused before the file is created.
        if (declared > m_limits.maxBytes - m_bytes) {
            return std::unexpected(ArchiveRefusal::tooLarge);
        }
        // Exclusive and not following a link: nothing already there is ever written.
        const Descriptor file(::openat(parentFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.isOpen()) {
            return std::unexpected(errno == EEXIST ? ArchiveRefusal::throughLink : ArchiveRefusal::writeFailed);
        }
        for (;;) {
            const la_ssize_t count = archive_read_data(reader, m_buffer.data(), m_buffer.size());
            if (count == 0) {
                break;
            }
            if (count < 0) {
                return std::unexpected(ArchiveRefusal::unreadable);
            }
            // The bytes really read decide, whatever size was declared. The check comes before the
            // write, so the block that passes the limit is not written.
            m_bytes += count;
            if (m_bytes > m_limits.maxBytes) {
                return std::unexpected(ArchiveRefusal::tooLarge);
            }
            if (!writeAll(file.get(), m_buffer.data(), static_cast<size_t>(count))) {
                return std::unexpected(ArchiveRefusal::writeFailed);
            }
        }
        // The file is private (0600) while it fills and gets its own mode at the end. fchmod
        // ignores the umask and works on the open file, so the name is not looked up again.
        if (::fchmod(file.get(), mode) != 0) {
            return std::unexpected(ArchiveRefusal::writeFailed);
        }
        return {};
    }

    // Deepest first, so a folder without owner access is closed only after all below it.
    Result applyFolderModes()
    {
        // a/b/c (3) comes before a/b (2) and a (1). If a were closed to its owner first, a/b could
        // no longer be opened through it.
        std::ranges::sort(
            m_folders, std::ranges::greater{}, [](const Folder& folder) { return folder.components.size(); });
        for (const Folder& folder : m_folders) {
            const size_t depth = folder.components.size();
            // A top-level folder has no parent path to join, so the destination stands in for it.
            // The depth is at least 1, because entries without components return before
            // makeFolder.
            const Descriptor parent = depth == 1
                ? Descriptor(::dup(m_destination))
                : openBeneath(m_destination, joined(folder.components, depth - 1), O_RDONLY | O_DIRECTORY);
            // Only a folder can stand at a folder's name: nothing is ever unpacked over one, and the
            // mode goes to the folder opened, never to what a link there would name.
            const Descriptor opened = parent.isOpen()
                ? Descriptor(::openat(
                      parent.get(), folder.components.back().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
                : Descriptor(-1);
            if (!opened.isOpen() || ::fchmod(opened.get(), folder.mode) != 0) {
                return std::unexpected(ArchiveRefusal::writeFailed);
            }
        }
        return {};
    }

    int m_destination;
    Limits m_limits;
    qint64 m_entries = 0;
    // Bytes of all files so far, not of the current one.
    qint64 m_bytes = 0;
    // Links already made, with their paths from the destination, kept for the joint check in
    // run().
    std::vector<BundleEntry> m_links;
    std::vector<Folder> m_folders;
    std::vector<char> m_buffer = std::vector<char>(readBlockSize);
};

Result extractWith(ArchivePtr reader, int destinationFd, const Limits& limits)
{
    Extractor extractor(destinationFd, limits);
    return extractor.run(reader.get());
}

} // namespace

// The file is checked through its open descriptor, so what was checked is what gets read; a link
// or anything but a regular file at the path is refused. The reader borrows the descriptor, so
// `file` has to stay open until extractWith returns.
Result extractFile(const QString& archivePath, int destinationFd, const Limits& limits)
{
    const Descriptor file(::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status{};
    ArchivePtr reader = newReader();
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || !reader
        || archive_read_open_fd(reader.get(), file.get(), readBlockSize) != ARCHIVE_OK) {
        return std::unexpected(ArchiveRefusal::unreadable);
    }
    return extractWith(std::move(reader), destinationFd, limits);
}

// libarchive reads from the caller's memory without copying it first, so the view must stay valid
// for the whole call.
Result extractBytes(QByteArrayView archive, int destinationFd, const Limits& limits)
{
    ArchivePtr reader = newReader();
    if (!reader
        || archive_read_open_memory(reader.get(), archive.data(), static_cast<size_t>(archive.size())) != ARCHIVE_OK) {
        return std::unexpected(ArchiveRefusal::unreadable);
    }
    return extractWith(std::move(reader), destinationFd, limits);
}

} // namespace stelvane::ArchiveExtraction

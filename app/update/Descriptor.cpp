/*
 * Gives POSIX descriptors a single owner that closes them, and lists, opens and reads through open
 * descriptors instead of path names. A caller can hold one folder open and list it, open items
 * beneath it and hash them, even if its path is renamed meanwhile. The descriptors passed in stay
 * the caller's and are not closed here. Reading and hashing start at the current position and move
 * it.
 */
#include "app/update/Descriptor.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace stelvane {

Descriptor::~Descriptor()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        // Leaving -1 behind keeps one owner per number; otherwise both destructors would close it,
        // the second perhaps hitting a descriptor opened since.
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

std::optional<std::vector<std::string>> namesIn(int directoryFd)
{
    // fdopendir takes the descriptor over, so it gets a duplicate of its own. The duplicate
    // shares the read position, hence the rewind: a folder listed before is listed whole.
    const int listing = ::dup(directoryFd);
    if (listing < 0) {
        return std::nullopt;
    }
    DIR* directory = ::fdopendir(listing);
    if (!directory) {
        ::close(listing);
        return std::nullopt;
    }
    ::rewinddir(directory);
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // starts at zero.
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    const bool complete = errno == 0;
    ::closedir(directory);
    if (!complete) {
        return std::nullopt;
    }
    return names;
}

Descriptor openBeneath(int directoryFd, std::string_view relativePath, int flags)
{
    if (relativePath.empty() || relativePath.front() == '/') {
        return Descriptor(-1);
    }
    Descriptor current(::dup(directoryFd));
    std::string_view rest = relativePath;
    while (current.isOpen()) {
        const auto slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        // A doubled or trailing slash gives an empty name, so "a//b" and "a/" both end here.
        if (name.empty() || name == "." || name == "..") {
            return Descriptor(-1);
        }
        if (slash == std::string_view::npos) {
            return Descriptor(::openat(current.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
        }
        // For "a/b/c" this opens a, then b, and the last round opens c with the caller's flags.
        // The child is opened before the assignment closes its parent; a failure leaves -1 and
        // ends the loop.
        current = Descriptor(::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        rest.remove_prefix(slash + 1);
    }
    return Descriptor(-1);
}

bool readChunks(int fd, qsizetype chunkSize, const std::function<bool(QByteArrayView)>& consume)
{
    // A read of zero bytes returns 0, which would pass for the end of the file, so the buffer
    // holds at least one.
    QByteArray buffer(std::max<qsizetype>(chunkSize, 1), Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), static_cast<size_t>(buffer.size()));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count == 0;
        }
        if (!consume(QByteArrayView(buffer.constData(), count))) {
            return false;
        }
    }
}

std::optional<QByteArray> sha256Of(int fd, qsizetype chunkSize)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hasher(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!hasher || EVP_DigestInit_ex(hasher.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    const bool read = readChunks(fd, chunkSize, [&hasher](QByteArrayView chunk) {
        return EVP_DigestUpdate(hasher.get(), chunk.data(), static_cast<size_t>(chunk.size())) == 1;
    });
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (!read || EVP_DigestFinal_ex(hasher.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1) {
        return std::nullopt;
    }
    digest.truncate(length);
    return digest;
}

} // namespace stelvane

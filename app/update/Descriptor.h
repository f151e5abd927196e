#pragma once

#include <QByteArray>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stelvane {

// A file descriptor, closed on every way out. -1 stands for none.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The names in a directory, "." and ".." left out; nothing when it cannot be read to its end.
std::optional<std::vector<std::string>> namesIn(int directoryFd);

// Opens a relative path ("a/b/c") below the directory directoryFd one component at a time,
// following no link on the way or at the end; flags apply to the last component. Closed when
// the path is empty or absolute, or a component is "." or "..".
Descriptor openBeneath(int directoryFd, std::string_view relativePath, int flags);

// Reads fd to its end in chunks of chunkSize bytes, handing each to consume. False on a read
// error or as soon as consume answers false.
bool readChunks(int fd, qsizetype chunkSize, const std::function<bool(QByteArrayView)>& consume);

// The SHA-256 (32 bytes) of what is left to read from fd, read in chunks of chunkSize bytes.
std::optional<QByteArray> sha256Of(int fd, qsizetype chunkSize);

} // namespace stelvane

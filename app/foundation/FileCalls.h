#pragma once

#include <functional>

#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace stelvane {

// The system calls a private file is written and removed with, each as POSIX declares it (-1 with errno
// set on failure). The system's own by default; a test replaces one to fail as a full disk, a
// read-only folder or a FAT drive would, or to see the order they come in.
struct FileCalls {
    std::function<int(int fd, mode_t mode)> changeMode = ::fchmod;
    std::function<ssize_t(int fd, const void* data, size_t size)> write = ::write;
    // Flushes a file, or a folder open as fd, to the disk.
    std::function<int(int fd)> sync = ::fsync;
    std::function<int(const char* from, const char* to)> rename = ::rename;
    std::function<int(const char* path)> unlink = ::unlink;
};

} // namespace stelvane

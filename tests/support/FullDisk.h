#pragma once

#include "app/foundation/FileCalls.h"

#include <cerrno>

namespace stelvane::test {

// File calls whose writes fail as on a full disk while `full` is true.
inline FileCalls fullDiskWhile(const bool& full)
{
    FileCalls calls;
    calls.write = [&full](int fd, const void* data, size_t size) -> ssize_t {
        if (full) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    };
    return calls;
}

} // namespace stelvane::test

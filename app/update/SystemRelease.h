#pragma once

#include <QString>

#include <optional>

// The running system's release as os-release(5) names it.
namespace stelvane::SystemRelease {

inline constexpr const char* defaultPath = "/etc/os-release";
// The file is a few hundred bytes; anything longer than this is not read.
inline constexpr qint64 sizeLimit = 64 * 1024;

// VERSION_ID of the os-release file at path ("12" on Debian 12), unquoted: a value in double
// quotes loses its backslash escapes, one in single quotes is taken as written. Nothing when
// the file cannot be read, is too large, or holds no well-formed, non-empty VERSION_ID.
std::optional<QString> versionId(const QString& path = QString::fromLatin1(defaultPath));

} // namespace stelvane::SystemRelease

#pragma once

#include <QString>
#include <QStringView>

#include <expected>
#include <sys/stat.h>

namespace stelvane {

// Where a file that cannot be used is kept beside its own path, under a name of its own, so a
// later copy never replaces an earlier one: "<path>.<label>-YYYYMMDD-HHMMSS" after `entry`'s
// change time in UTC (the foundation has no clock, and the file's own time tells copies of
// different files apart), with "-2" and on for a name that is taken. EEXIST once "-99" is taken
// too.
std::expected<QString, int> asidePath(const QString& path, QStringView label, const struct stat& entry);

} // namespace stelvane

#pragma once

#include "tests/support/TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace stelvane::test {

// An information file naming the bundle's identifier and short version.
inline QByteArray infoPlist(const QString& bundleIdentifier, const QString& version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>"
        + bundleIdentifier.toUtf8() + "</string><key>CFBundleShortVersionString</key><string>" + version.toUtf8()
        + "</string></dict></plist>\n";
}

// A bundle of the app's layout: "bin/stelvane" holding `program` (so a test can tell two apart),
// a library with a link to it, and the information file. True when all of it was written.
inline bool makeBundle(
    const QString& bundle, const QString& bundleIdentifier, const QString& version, const QByteArray& program)
{
    const QString executable = bundle + QStringLiteral("/bin/stelvane");
    return QDir().mkpath(bundle + QStringLiteral("/bin")) && QDir().mkpath(bundle + QStringLiteral("/lib"))
        && QDir().mkpath(bundle + QStringLiteral("/Contents")) && writeFile(executable, program)
        && ::chmod(QFile::encodeName(executable).constData(), 0755) == 0
        && writeFile(bundle + QStringLiteral("/lib/libcue.so.1"), "library")
        && QFile::link(QStringLiteral("libcue.so.1"), bundle + QStringLiteral("/lib/libcue.so"))
        && writeFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist(bundleIdentifier, version));
}

} // namespace stelvane::test

#pragma once

#include "app/update/BundleInfo.h"

#include <QString>

#include <optional>

namespace stelvane {

// The application bundle this process runs from. The entry finds it once at start-up from the
// executable path and keeps it for the life of the process: after an update's swap the
// program's own path names the copy that was dropped, so it is never worked out again.
struct MainBundle {
    QString path; // the "….app" folder
    std::optional<BundleInfo> info; // nothing when its information file cannot be read

    // The folder above the program's "bin" folder, when its name ends in ".app" and it holds
    // "Contents/Info.plist". Nothing for a program anywhere else (a test binary).
    static std::optional<MainBundle> locate(const QString& executablePath);

    // The information dictionary's short version, when the bundle and the value exist.
    static std::optional<QString> shortVersion(const std::optional<MainBundle>& bundle);
};

} // namespace stelvane

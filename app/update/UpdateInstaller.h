#pragma once

#include "app/foundation/Date.h"
#include "app/update/UpdateDownload.h"
#include "app/update/UpdateInstall.h"
#include "app/update/UpdateManifest.h"
#include "app/update/UpdateSession.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace stelvane {

// The four installer operations the update checker holds, so that it depends on nothing else
// of the installer. The two asynchronous ones answer once, later, on the context's thread, and
// never once the context is gone.
struct UpdateInstaller {
    using DownloadDone = std::function<void(UpdateDownload::Result)>;
    using InstallDone = std::function<void(UpdateInstall::Result)>;

    // The running bundle may be replaced where it lies.
    std::function<bool()> canReplaceRunningApp{};
    // The verified file, or download, tooLarge or checksum.
    std::function<void(const UpdateManifest&, QObject* context, DownloadDone)> download{};
    // Puts the file's release in place of the running bundle.
    std::function<void(const QString& file, const UpdateManifest&, QObject* context, InstallDone)> install{};
    // Removes a downloaded file's folder; errors are ignored.
    std::function<void(const QString& file)> discard{};

    struct Binding {
        // The download session: UpdateNetwork::downloadSessionOptions over the system's
        // authorities and the built-in endpoint in the app.
        UpdateSessionOptions session{};
        // The per-user update root; without one every download fails with download.
        std::optional<QString> root{};
        // The bundle's path kept since start-up; none for a program outside a bundle, which
        // can never be replaced.
        std::optional<QString> runningBundle{};
        UpdateInstall::Options install{};
    };

    // The real operations over UpdateDownload, UpdateInstall and UpdateFolders.
    static UpdateInstaller standard(Binding binding);

    // UpdateFolders::cleanUpStaleDownloads (cutoff, root) once, on a worker of Qt's global
    // pool (which the application object waits for when it goes); nothing without a root.
    static void cleanUpInBackground(Date cutoff, const std::optional<QString>& root);
};

} // namespace stelvane

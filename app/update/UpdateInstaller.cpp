/*
 * Binds the checker's operations to the download, installation and folder code. The closures
 * capture the root, bundle path and options by value, so none of them refers back to the binding.
 * The stale download cleanup is queued on a pool thread and reports nothing to its caller.
 */
#include "app/update/UpdateInstaller.h"

#include "app/update/UpdateFolders.h"

#include <QThreadPool>

namespace stelvane {

UpdateInstaller UpdateInstaller::standard(Binding binding)
{
    const QString root = binding.root.value_or(QString());
    const QString bundle = binding.runningBundle.value_or(QString());
    UpdateDownload::Options download{.session = binding.session, .root = root};
    // Filled in here so that the writability test captured below is the same function the
    // installation itself uses later.
    const UpdateInstall::Options install = UpdateInstall::withDefaults(binding.install);
    return UpdateInstaller{
        .canReplaceRunningApp =
            [bundle, writable = install.isWritable] {
                // Without a bundle path the answer is false before canReplace looks at anything.
                return !bundle.isEmpty() && UpdateInstall::canReplace(bundle, writable);
            },
        .download = [download](const UpdateManifest& manifest, QObject* context,
                        DownloadDone done) { UpdateDownload::download(manifest, download, context, std::move(done)); },
        .install
        = [bundle, install](const QString& file, const UpdateManifest& manifest, QObject* context,
              InstallDone done) { UpdateInstall::install(file, manifest, bundle, install, context, std::move(done)); },
        .discard = [root](const QString& file) { UpdateFolders::discard(file, root); },
    };
}

void UpdateInstaller::cleanUpInBackground(Date cutoff, const std::optional<QString>& root)
{
    if (!root) {
        return;
    }
    // Thread priorities do nothing under Linux's default scheduling, so the pool's own serve.
    QThreadPool::globalInstance()->start(
        [cutoff, root = *root] { UpdateFolders::cleanUpStaleDownloads(cutoff, root); });
}

} // namespace stelvane

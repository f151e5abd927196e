#pragma once

#include "app/update/ArchiveExtraction.h"
#include "app/update/BundleSignature.h"
#include "app/update/InstallFailure.h"
#include "app/update/UpdateManifest.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <expected>
#include <functional>

namespace stelvane {

// Installing a downloaded, checksum-verified release over the running application: the
// archive is unpacked into a private folder beside it, the bundle in it is checked (identifier,
// version, signature), the running bundle's location is checked, the new bundle is copied to a
// hidden sibling of the running one, the copy is checked again and flushed to the disk, and the
// two are swapped in one step. Whatever happens, the unpacked folder and the copy go again; the
// archive stays for the checker to discard.
namespace UpdateInstall {

// The bundle the archive must hold at its top.
inline constexpr QStringView newBundleName = u"Stelvane.app";
// A staged copy, or an old bundle set aside, is ".Stelvane-update-" + 8 characters + ".app".
inline constexpr QStringView stagedPrefix = u".Stelvane-update-";
inline constexpr QStringView stagedSuffix = u".app";
inline constexpr QStringView mountPrefix = u"mount-";
inline constexpr QStringView copyTool = u"/bin/cp";
inline constexpr std::chrono::seconds copyTimeout{180};
// The installed bundle's own folder: the copy keeps every listed mode, but not the archive's
// mode for the top folder.
inline constexpr unsigned installedFolderMode = 0755;

// renameat2 within one folder: 0, or the errno value of the failure.
using Rename = std::function<int(int folderFd, const char* from, const char* to, unsigned flags)>;
// Writes what is pending for fd to the disk (syncfs: its whole filesystem; fsync: the item
// itself): 0, or the errno value of the failure.
using Flush = std::function<int(int fd)>;
// The tool runner's shape (runTool with its defaults).
using ToolRun = std::function<bool(const QString& tool, const QStringList& arguments, std::chrono::milliseconds)>;

// Everything the installation takes from outside; the defaults are the real ones.
struct Options {
    ArchiveExtraction::Limits limits;
    BundleSignature::Requirement requirement = BundleSignature::builtInRequirement();
    // Whether this process may write the item at a path (access with the effective ids).
    std::function<bool(const QString& path)> isWritable;
    ToolRun runTool;
    Rename rename;
    // Flushes the staged copy's filesystem before the exchange (syncfs).
    Flush flushFilesystem;
    // Flushes the app's folder after the exchange, before the old bundle goes (fsync).
    Flush flushFolder;
};

// The defaults filled into whatever a test left empty.
Options withDefaults(Options options);

using Result = std::expected<void, InstallFailure>;

// The replaceable-location rule: the path ends in ".app", holds no "/AppTranslocation/", and
// both the bundle and the folder that holds it are writable.
bool canReplace(const QString& bundlePath, const std::function<bool(const QString&)>& isWritable = {});

// wrongApp unless "Contents/Info.plist" reads strictly and names the application's identifier
// and exactly version (compared as text: "1.2" is not "1.2.0").
Result verifyBundle(const QString& bundlePath, const QString& version);

// True exactly when an item exists at path and is a directory itself, not a link to one.
bool isDirectory(const QString& path);

// The whole installation, blocking, in this order: unpack into a new "mount-…" folder beside
// the archive (mount); the new bundle a directory with the identifier and version (wrongApp)
// and a good signature (signature); the running location replaceable, its folder able to
// exchange two entries in one step (notReplaceable); only then leftovers beside the running
// bundle removed, the copy made and its folder set to installedFolderMode (copy), checked the
// same way, flushed to the disk (copy), and exchanged with the running bundle (swap); the
// exchange is flushed before the old bundle is removed. Every way out removes the unpacked
// folder and the copy.
Result installSynchronously(
    const QString& archivePath, const QString& version, const QString& runningBundle, const Options& options = {});

// Runs installSynchronously on a worker thread of its own with the manifest's version and
// answers on context's thread. runningBundle is the bundle's path kept since start-up.
// Destroying context waits for the installation to end; no answer then comes.
void install(const QString& archivePath, const UpdateManifest& manifest, const QString& runningBundle,
    const Options& options, QObject* context, std::function<void(Result)> done);

} // namespace UpdateInstall

} // namespace stelvane

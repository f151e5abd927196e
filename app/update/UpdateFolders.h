#pragma once

#include "app/foundation/Date.h"

#include <QString>
#include <QStringView>

#include <expected>
#include <optional>
#include <sys/types.h>

// The self-update's private folders. Downloads live in one per-user root (mode 0700, owned by
// the user), one folder per download named "stelvane-update-" plus an upper-case UUID. Nothing
// here removes anything outside that root or follows a link: a real directory is removed with
// its contents, a link is only unlinked.
namespace stelvane::UpdateFolders {

inline constexpr QStringView downloadFolderPrefix = u"stelvane-update-";

// "$XDG_CACHE_HOME/global.orrowin.stelvane.mac/updates", or nothing without a cache folder.
std::optional<QString> defaultRoot();

// True when root is a real directory (not a link), owned by the effective user, with no access
// for group or others. Judged with lstat each time it is asked.
bool isPrivateRoot(const QString& root);

// Why the update root cannot be used.
enum class RootRefusal {
    unusable, // not an absolute path, cannot be made or opened, a link, or not a folder
    foreign, // a folder that belongs to another user
};

// Makes root (an absolute path; its parents as needed, root itself 0700) when it is missing. An
// existing root that is a real folder of the user's is given mode 0700 when it has any other;
// a link, anything but a folder, or another user's folder is never changed and is refused.
// user is the account the root must belong to: the effective user unless a test names another.
std::expected<void, RootRefusal> preparePrivateRoot(const QString& root);
std::expected<void, RootRefusal> preparePrivateRoot(const QString& root, uid_t user);

// A fresh download folder's name: the prefix and a new upper-case UUID.
QString newDownloadFolderName();

// Removes the entry `name` of the private root: a real directory owned by the user with all
// it holds, a link or any other file by unlinking it. False when the root is not private,
// name is not one plain component, or something could not be removed.
bool removeEntry(const QString& root, const QString& name);

// Removes the entry `name` of the folder open as folderFd in the same way, without asking the
// folder to be private: a directory only when it is owned by the user. For the folder that
// holds the running application, whose owner and mode are the installer's to judge.
bool removeEntryIn(int folderFd, const QString& name);

// The item's creation date, not following a link at its path: the birth time where the
// filesystem records one, else the status-change time. Nothing when it cannot be read.
std::optional<Date> creationDate(const QString& path);

// True exactly when the creation date can be read and is at or after cutoff.
bool isCreatedSince(const QString& path, Date cutoff);

// Deletes the download folder that holds file, only when that folder is named with the
// download prefix and lies directly in the private root. Errors are ignored.
void discard(const QString& file, const QString& root);

// Removes every entry of the root named with the download prefix that was not created since
// cutoff (folders left by a crash or a forced quit). A root of the user's with other modes is
// made 0700 first, as preparePrivateRoot does; a link or another user's root is left alone.
// Errors are ignored.
void cleanUpStaleDownloads(Date cutoff, const QString& root);

} // namespace stelvane::UpdateFolders

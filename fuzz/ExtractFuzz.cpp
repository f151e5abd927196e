// Feeds arbitrary bytes to the archive extractor, unpacking into a fresh folder beside a canary.
// Whatever the archive, nothing may appear beside the folder, the canary keeps its content,
// and what was unpacked holds only files, folders and links, no special mode bit, and no link
// that resolves to anything outside the folder. The folder is removed after each input
// without following links.

#include "app/update/ArchiveExtraction.h"
#include "app/update/Descriptor.h"
#include "app/update/UpdateFolders.h"
#include "fuzz/FuzzSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace stelvane;
using fuzz::require;

namespace {

const char* const mountName = "mount";
std::string g_base;
std::string g_mount;

void prepareBase()
{
    if (!g_base.empty()) {
        return;
    }
    char pattern[] = "/tmp/stelvane-fuzz-extract-XXXXXX";
    require(::mkdtemp(pattern) != nullptr);
    g_base = pattern;
    g_mount = g_base + '/' + mountName;
    QFile canary(QString::fromStdString(g_base + "/canary"));
    require(canary.open(QIODevice::WriteOnly) && canary.write("keep") == 4);
}

int checkItem(const char* path, const struct stat* status, int, struct FTW*)
{
    require(S_ISREG(status->st_mode) || S_ISDIR(status->st_mode) || S_ISLNK(status->st_mode));
    require((status->st_mode & (S_ISUID | S_ISGID | S_ISVTX)) == 0);
    if (S_ISLNK(status->st_mode)) {
        // A link may dangle; one that resolves must stay inside.
        char resolved[PATH_MAX];
        if (::realpath(path, resolved) != nullptr) {
            const std::string target(resolved);
            require(target == g_mount || target.starts_with(g_mount + '/'));
        }
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    prepareBase();
    require(::mkdir(g_mount.c_str(), 0700) == 0);
    {
        const Descriptor mount(::open(g_mount.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        require(mount.isOpen());
        // Whether it was refused does not matter here: either way the checks below must hold.
        (void)ArchiveExtraction::extractBytes(
            fuzz::bytesOf(data, size), mount.get(), {.maxBytes = 4 * 1024 * 1024, .maxEntries = 2000});
    }
    // Checked whether or not the archive was refused: a refusal leaves what came before it.
    const QDir base(QString::fromStdString(g_base));
    require(base.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        == QStringList({QStringLiteral("canary"), QString::fromLatin1(mountName)}));
    QFile canary(base.filePath(QStringLiteral("canary")));
    require(canary.open(QIODevice::ReadOnly) && canary.readAll() == "keep");
    require(::nftw(g_mount.c_str(), checkItem, 16, FTW_PHYS) == 0);
    require(UpdateFolders::removeEntry(QString::fromStdString(g_base), QString::fromLatin1(mountName)));
    return 0;
}

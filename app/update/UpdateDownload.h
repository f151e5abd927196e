#pragma once

#include "app/update/InstallFailure.h"
#include "app/update/UpdateManifest.h"
#include "app/update/UpdateSession.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace stelvane {

// Streams a body into a new file in fixed-size chunks under a hard size limit. The running
// total is checked before each chunk is written, so the file never grows past the limit
// whatever the sender declared. A failure is final: every later call answers it again.
class DownloadWriter {
public:
    // Creates the file (it must not exist yet). download when it cannot be made.
    static std::expected<DownloadWriter, InstallFailure> create(const QString& path, qint64 limit, qsizetype chunkSize);

    DownloadWriter(DownloadWriter&&) noexcept;
    DownloadWriter& operator=(DownloadWriter&&) noexcept;
    ~DownloadWriter();

    // Takes the next bytes of the stream. tooLarge when a full chunk would take the total past
    // the limit (that chunk is not written); download when a write fails.
    std::expected<void, InstallFailure> append(QByteArrayView bytes);
    // The stream has ended: writes what is left unless it takes the total past the limit,
    // and closes the file.
    std::expected<void, InstallFailure> finish();

    // Bytes written to the file so far.
    qint64 written() const { return m_written; }

private:
    DownloadWriter(std::unique_ptr<QFile> file, qint64 limit, qsizetype chunkSize);

    std::expected<void, InstallFailure> writeBuffer();
    std::expected<void, InstallFailure> fail(InstallFailure failure);

    std::unique_ptr<QFile> m_file;
    QByteArray m_buffer;
    qint64 m_limit = 0;
    qsizetype m_chunkSize = 1;
    qint64 m_total = 0;
    qint64 m_written = 0;
    std::optional<InstallFailure> m_failure;
};

// Downloading a release named by an accepted manifest into the per-user update root, and
// checking it against the manifest's digest.
namespace UpdateDownload {

inline constexpr qint64 sizeLimit = 209'715'200;
inline constexpr qsizetype writeChunkSize = 64 * 1024;
inline constexpr qsizetype hashChunkSize = 1024 * 1024;

struct Options {
    // UpdateNetwork::downloadSessionOptions: 30 s idle, 600 s in all, redirects only to the
    // endpoint, whose trust rule the manifest's URL must also pass.
    UpdateSessionOptions session;
    // The per-user update root (UpdateFolders::defaultRoot in the app).
    QString root;
    // The account the root must belong to: the effective user unless a test names another.
    std::optional<uid_t> owner{};
};

// The verified file's path, or why there is none.
using Result = std::expected<QString, InstallFailure>;

// "Stelvane-<version>.tar.xz", the version exactly as the manifest writes it.
QString fileName(const UpdateManifest& manifest);

// The SHA-256 of the file's content as 64 lower-case hexadecimal digits, read in chunks of
// chunkSize; nothing when the file cannot be opened. A failed read ends the file.
std::optional<QString> sha256OfFile(const QString& path, qsizetype chunkSize = hashChunkSize);
// Two lower-case hexadecimal digits per byte, most significant first, no separators.
QString hexDigest(QByteArrayView bytes);

// Downloads the manifest's release into a new folder of the update root and answers once, on
// context's thread, with the file's path when its SHA-256 matches the manifest's (compared in
// lower case). checksum, before the disk or the network is touched, when the URL fails the
// trust rule, the digest is not 64 hexadecimal digits or the version does not parse;
// foreignFolder when the root belongs to another user; download when the root cannot be made
// private (a link, not a folder), the folder cannot be made, the request fails, the status is
// not 200 or a write fails; tooLarge when the declared or the streamed size passes
// sizeLimit; checksum when the digest differs. A failure leaves no folder behind. The
// transfer, the writing and the hashing run on a worker thread of their own. Destroying
// context stops the download, removes its folder, and no answer comes.
void download(
    const UpdateManifest& manifest, const Options& options, QObject* context, std::function<void(Result)> done);

} // namespace UpdateDownload

} // namespace stelvane

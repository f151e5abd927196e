/*
 * Fetches a release archive into a fresh private folder and answers with its path only when the
 * file's SHA-256 matches the manifest. download() judges the manifest and creates a DownloadRun on
 * the caller's thread; the run owns a worker thread, where a DownloadJob makes the folder, passes
 * the body through a DownloadWriter and hashes the file. The answer comes back as a queued call,
 * so the caller's thread needs a running event loop.
 */
#include "app/update/UpdateDownload.h"

#include "app/update/Descriptor.h"
#include "app/update/UpdateFolders.h"

#include <QDir>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace stelvane {

// The chunk size is raised to at least 1: with 0, append() would take no bytes per round and never
// end.
DownloadWriter::DownloadWriter(std::unique_ptr<QFile> file, qint64 limit, qsizetype chunkSize)
    : m_file(std::move(file))
    , m_limit(limit)
    , m_chunkSize(std::max<qsizetype>(chunkSize, 1))
{
    m_buffer.reserve(m_chunkSize);
}

DownloadWriter::DownloadWriter(DownloadWriter&&) noexcept = default;
DownloadWriter& DownloadWriter::operator=(DownloadWriter&&) noexcept = default;
DownloadWriter::~DownloadWriter() = default;

std::expected<DownloadWriter, InstallFailure> DownloadWriter::create(
    const QString& path, qint64 limit, qsizetype chunkSize)
{
    auto file = std::make_unique<QFile>(path);
    // NewOnly is O_EXCL: neither an existing file nor a link planted at the path is opened.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return std::unexpected(InstallFailure::download);
    }
    return DownloadWriter(std::move(file), limit, chunkSize);
}

std::expected<void, InstallFailure> DownloadWriter::append(QByteArrayView bytes)
{
    if (m_failure) {
        return std::unexpected(*m_failure);
    }
    while (!bytes.isEmpty()) {
        // Tops the buffer up to one chunk at most. With 65536-byte chunks and 60000 bytes held,
        // 10000 new ones split into 5536 that complete the chunk and 4464 that wait in the emptied
        // buffer.
        const qsizetype taken = std::min(m_chunkSize - m_buffer.size(), bytes.size());
        m_buffer.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (m_buffer.size() == m_chunkSize) {
            // m_total covers full chunks only. The 209715200-byte sizeLimit is exactly 3200 chunks
            // of 65536: the 3200th passes, a full 3201st is refused.
            m_total += m_chunkSize;
            if (m_total > m_limit) {
                return fail(InstallFailure::tooLarge);
            }
            if (auto written = writeBuffer(); !written) {
                return written;
            }
        }
    }
    return {};
}

std::expected<void, InstallFailure> DownloadWriter::finish()
{
    if (m_failure) {
        return std::unexpected(*m_failure);
    }
    // The partial chunk still buffered is not in m_total, so it is added here; a single byte after
    // 3200 full chunks is caught at this point, not in append().
    if (m_total + m_buffer.size() > m_limit) {
        return fail(InstallFailure::tooLarge);
    }
    if (auto written = writeBuffer(); !written) {
        return written;
    }
    // Unbuffered, so closing has nothing left to write; a failing close only shows in the hash.
    m_file->close();
    return {};
}

std::expected<void, InstallFailure> DownloadWriter::writeBuffer()
{
    if (m_buffer.isEmpty()) {
        return {};
    }
    if (m_file->write(m_buffer) != m_buffer.size()) {
        return fail(InstallFailure::download);
    }
    m_written += m_buffer.size();
    m_buffer.resize(0); // keeps the chunk's capacity
    return {};
}

std::expected<void, InstallFailure> DownloadWriter::fail(InstallFailure failure)
{
    m_failure = failure;
    m_file->close();
    return std::unexpected(failure);
}

namespace UpdateDownload {
namespace {

struct Plan {
    QUrl url;
    QString expectedDigest;
    QString root;
    uid_t owner = 0;
    QString folderName;
    QString file;
    UpdateSessionOptions session;
};

// One download on its worker thread: the folder, the transfer, the writing and the hash.
// Reports once through `report`, on the worker, after removing the folder on a failure.
class DownloadJob : public QObject {
public:
    DownloadJob(Plan plan, std::function<void(Result)> report)
        : m_plan(std::move(plan))
        , m_report(std::move(report))
    {
    }

    void start()
    {
        // A root of the user's with the wrong modes is made private; another user's is refused.
        if (const auto prepared = UpdateFolders::preparePrivateRoot(m_plan.root, m_plan.owner); !prepared) {
            end(std::unexpected(prepared.error() == UpdateFolders::RootRefusal::foreign ? InstallFailure::foreignFolder
                                                                                        : InstallFailure::download));
            return;
        }
        // Exclusive: a folder that already exists is someone else's and is never reused.
        const QString folder = QDir(m_plan.root).filePath(m_plan.folderName);
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0) {
            end(std::unexpected(InstallFailure::download));
            return;
        }
        // Set only after mkdir succeeded, so that end() does not remove a folder this job did not
        // make.
        m_folderMade = true;
        auto* session = new UpdateSession(m_plan.session, this);
        m_transfer = session->get(m_plan.url, this);
        connect(m_transfer, &UpdateTransfer::responseReceived, this, &DownloadJob::onResponse);
        connect(m_transfer, &UpdateTransfer::bodyAvailable, this, &DownloadJob::onBody);
        connect(m_transfer, &UpdateTransfer::finished, this, &DownloadJob::onFinished);
    }

private:
    // Refusals go to the transfer rather than to end(): onFinished() reads the error back and
    // gives the answer from one place. The writer exists only once a response has passed both
    // checks.
    void onResponse(const UpdateResponse& response)
    {
        if (response.status != 200) {
            m_transfer->fail(InstallFailure::download);
            return;
        }
        if (response.declaredLength && *response.declaredLength > sizeLimit) {
            m_transfer->fail(InstallFailure::tooLarge);
            return;
        }
        auto writer = DownloadWriter::create(m_plan.file, sizeLimit, writeChunkSize);
        if (!writer) {
            m_transfer->fail(writer.error());
            return;
        }
        m_writer.emplace(std::move(*writer));
    }

    void onBody()
    {
        while (!m_transfer->isFinished() && m_transfer->bytesAvailable() > 0) {
            const QByteArray bytes = m_transfer->read(writeChunkSize);
            const auto appended = m_writer ? m_writer->append(bytes) : std::unexpected(InstallFailure::download);
            if (!appended) {
                m_transfer->fail(appended.error());
                return;
            }
        }
    }

    void onFinished()
    {
        // Deferred because this slot runs inside the transfer's own signal, and its error is still
        // read below.
        m_transfer->deleteLater();
        if (const auto& error = m_transfer->error()) {
            const auto* failure = std::get_if<InstallFailure>(&*error);
            end(std::unexpected(failure ? *failure : InstallFailure::download));
            return;
        }
        // finish() must come before the hash: of a 100000-byte body, append() has written 65536
        // and the last 34464 are still in memory.
        const auto written = m_writer ? m_writer->finish() : std::unexpected(InstallFailure::download);
        m_writer.reset();
        if (!written) {
            end(std::unexpected(written.error()));
            return;
        }
        // Hashes the file as read back from disk, not the bytes as they arrived, so a damaged
        // write shows as a mismatch too. A file that cannot be opened again is also answered with
        // checksum.
        const auto digest = sha256OfFile(m_plan.file);
        if (!digest || *digest != m_plan.expectedDigest) {
            end(std::unexpected(InstallFailure::checksum));
            return;
        }
        end(m_plan.file);
    }

    void end(Result result)
    {
        if (m_ended) {
            return;
        }
        m_ended = true;
        m_writer.reset();
        if (!result && m_folderMade) {
            UpdateFolders::removeEntry(m_plan.root, m_plan.folderName);
        }
        m_report(std::move(result));
    }

    Plan m_plan;
    std::function<void(Result)> m_report;
    UpdateTransfer* m_transfer = nullptr;
    std::optional<DownloadWriter> m_writer;
    bool m_folderMade = false;
    bool m_ended = false;
};

// The download as its caller sees it: a child of the caller's context, on its thread, that
// owns the worker thread. Destroying it stops the job, joins the worker and, unless the answer
// was handed over, removes the folder.
class DownloadRun : public QObject {
public:
    DownloadRun(Plan plan, QObject* context, std::function<void(Result)> done)
        : QObject(context)
        , m_context(context)
        , m_root(plan.root)
        , m_folderName(plan.folderName)
        , m_done(std::move(done))
    {
        m_thread.setObjectName(QStringLiteral("stelvane-update-download"));
        // The run outlives the job: its destructor joins the worker before it goes.
        auto* job = new DownloadJob(std::move(plan), [this](Result result) {
            // Called on the worker, so it only posts: deliver() executes on the run's thread, and
            // Qt drops the call when the run is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, result = std::move(result)] { deliver(result); }, Qt::QueuedConnection);
        });
        job->moveToThread(&m_thread);
        // The worker still carries out deferred deletions after finished, so the job is destroyed
        // on its own thread before wait() returns.
        connect(&m_thread, &QThread::finished, job, &QObject::deleteLater);
        // Queued before the thread starts, it waits for the worker's event loop; a direct call
        // would run start() on the caller's thread.
        QMetaObject::invokeMethod(job, [job] { job->start(); }, Qt::QueuedConnection);
        m_thread.start();
    }

    ~DownloadRun() override
    {
        // quit() takes effect between events, so wait() may block the caller's thread until a
        // running step, such as the hash, is over. Only after the join can the folder be removed
        // without the worker still writing into it.
        m_thread.quit();
        m_thread.wait();
        // Also true while a verified file's answer is still queued: nobody will learn its path, so
        // it goes as well.
        if (!m_delivered) {
            UpdateFolders::removeEntry(m_root, m_folderName);
        }
    }

private:
    void deliver(const Result& result)
    {
        m_delivered = true;
        // Moved to a local because done may destroy the context and with it this run, its child;
        // no member is touched after the call.
        auto done = std::move(m_done);
        const QPointer<QObject> context = m_context;
        deleteLater();
        if (context && done) {
            done(result);
        }
    }

    QThread m_thread;
    QPointer<QObject> m_context;
    QString m_root;
    QString m_folderName;
    std::function<void(Result)> m_done;
    bool m_delivered = false;
};

} // namespace

QString fileName(const UpdateManifest& manifest)
{
    return QStringLiteral("Stelvane-%1.tar.xz").arg(manifest.version);
}

QString hexDigest(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex());
}

std::optional<QString> sha256OfFile(const QString& path, qsizetype chunkSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return std::nullopt;
    }
    const auto digest = sha256Of(file.handle(), chunkSize);
    return digest ? std::optional(hexDigest(*digest)) : std::nullopt;
}

void download(
    const UpdateManifest& manifest, const Options& options, QObject* context, std::function<void(Result)> done)
{
    // Judged before anything touches the disk or the network; the version also keeps the
    // file name to digits and dots.
    if (!UpdateManifest::isTrustedURL(manifest.url, options.session.endpoint)
        || !UpdateManifest::isInstallable(manifest) || !UpdateManifest::parseVersion(manifest.version)) {
        // Queued although the answer is already known, so done never runs inside download() and,
        // as after a real transfer, comes on the context's thread.
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(std::unexpected(InstallFailure::checksum)); },
            Qt::QueuedConnection);
        return;
    }
    Plan plan;
    plan.url = manifest.url;
    // Lower-cased to match hexDigest(), since the job compares the strings exactly. The
    // dereference relies on the check above having refused a manifest without a digest.
    plan.expectedDigest = manifest.sha256->toLower();
    plan.root = options.root;
    plan.owner = options.owner.value_or(::geteuid());
    plan.folderName = UpdateFolders::newDownloadFolderName();
    plan.file = QDir(options.root).filePath(plan.folderName + u'/' + fileName(manifest));
    plan.session = options.session;
    // Owned by the context as its parent, so download() must be called on the context's thread;
    // deliver() schedules the run's deletion.
    new DownloadRun(std::move(plan), context, std::move(done));
}

} // namespace UpdateDownload
} // namespace stelvane

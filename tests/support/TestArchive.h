/*
 * Builds a tar archive in a byte array, which libarchive fills through a write callback. The entry
 * methods all end in add and return the object, so calls can be chained. A failure does not stop
 * the chain but clears one flag, and finish then returns no bytes. Entries must be added before
 * finish, since closing the writer completes the archive.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane::test {

// A tar archive written in memory with libarchive, entry by entry, as a test describes it:
// names, types and modes exactly as given, nothing cleaned up on the way.
class TestArchive {
public:
    enum class Compression { none, gzip, xz };

    explicit TestArchive(Compression compression = Compression::none, int level = 1)
        : m_writer(archive_write_new(), archive_write_free)
    {
        archive_write_set_format_pax_restricted(m_writer.get());
        switch (compression) {
        case Compression::none:
            archive_write_add_filter_none(m_writer.get());
            break;
        case Compression::gzip:
            archive_write_add_filter_gzip(m_writer.get());
            break;
        case Compression::xz:
            archive_write_add_filter_xz(m_writer.get());
            break;
        }
        if (compression != Compression::none) {
            // The null module name offers the option to whichever filter was added. Without
            // compression, `level` has no effect.
            archive_write_set_filter_option(
                m_writer.get(), nullptr, "compression-level", QByteArray::number(level).constData());
        }
        // One byte means no padding; otherwise libarchive would fill the last block up to its full
        // block size.
        archive_write_set_bytes_in_last_block(m_writer.get(), 1);
        // The callback keeps the address of m_bytes, so this object must stay in place while the
        // archive is written.
        m_ok = archive_write_open2(m_writer.get(), &m_bytes, nullptr, &TestArchive::append, nullptr, nullptr)
            == ARCHIVE_OK;
    }

    TestArchive& folder(const QByteArray& name, unsigned mode = 0755) { return add(name, AE_IFDIR, mode); }
    TestArchive& file(const QByteArray& name, const QByteArray& content, unsigned mode = 0644)
    {
        return add(name, AE_IFREG, mode, content);
    }
    TestArchive& link(const QByteArray& name, const QByteArray& target)
    {
        return add(name, AE_IFLNK, 0777, {}, [&](archive_entry* entry) { archive_entry_set_symlink(entry, target); });
    }
    TestArchive& hardLink(const QByteArray& name, const QByteArray& target)
    {
        return add(name, AE_IFREG, 0644, {}, [&](archive_entry* entry) { archive_entry_set_hardlink(entry, target); });
    }
    // A character device, a pipe or a socket (AE_IFCHR, AE_IFIFO, AE_IFSOCK).
    TestArchive& special(const QByteArray& name, unsigned type) { return add(name, type, 0644); }

    // The folder on disk and everything in it, under name, links kept as links.
    TestArchive& tree(const QString& path, const QByteArray& name)
    {
        // lstat describes a link itself, where stat would follow it and lose the link.
        struct stat status{};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
            m_ok = false;
            return *this;
        }
        const unsigned mode = status.st_mode & 07777;
        if (S_ISLNK(status.st_mode)) {
            return link(name, readLink(path));
        }
        if (S_ISREG(status.st_mode)) {
            QFile file(path);
            // Here and below, m_ok comes last in the condition, so the call runs even after an
            // earlier failure and that failure is not forgotten.
            m_ok = file.open(QIODevice::ReadOnly) && m_ok;
            return add(name, AE_IFREG, mode, file.readAll());
        }
        folder(name, mode);
        // Sorting by name gives the same entry order on each run. System also lists links whose
        // target is missing.
        const auto names
            = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& child : names) {
            // With name "app", a file bin/run below path becomes "app/bin/run", after the entries
            // "app" and "app/bin".
            tree(QDir(path).filePath(child), name + '/' + QFile::encodeName(child));
        }
        return *this;
    }

    // The archive's bytes; empty when any entry could not be written.
    QByteArray finish()
    {
        // Closing writes the end marker and flushes the compressor through append, so m_bytes may
        // be read only afterwards.
        m_ok = archive_write_close(m_writer.get()) == ARCHIVE_OK && m_ok;
        return m_ok ? m_bytes : QByteArray();
    }

    bool writeTo(const QString& path)
    {
        const QByteArray bytes = finish();
        QFile file(path);
        // After a failed build the target file is not even opened, so an existing one keeps its
        // content.
        return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private:
    static QByteArray readLink(const QString& path)
    {
        QByteArray target(4096, Qt::Uninitialized);
        // readlink adds no terminating zero, so the returned length sets the end: for "../lib" it
        // is 6. An unreadable link yields an empty target.
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), 4096);
        return length < 0 ? QByteArray() : target.left(length);
    }

    static la_ssize_t append(archive*, void* bytes, const void* buffer, size_t length)
    {
        static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(buffer), static_cast<qsizetype>(length));
        // libarchive reads the result as the number of bytes taken; the full length says nothing
        // is left over.
        return static_cast<la_ssize_t>(length);
    }

    template <typename Extra = void (*)(archive_entry*)>
    TestArchive& add(
        const QByteArray& name, unsigned type, unsigned mode, const QByteArray& content = {},
        Extra extra = [](archive_entry*) { })
    {
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(
            archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), name.constData());
        archive_entry_set_filetype(entry.get(), type);
        archive_entry_set_perm(entry.get(), mode);
        // The size is part of the header, so it must be known before the content is written.
        // Entries other than regular files carry no data.
        archive_entry_set_size(entry.get(), type == AE_IFREG ? content.size() : 0);
        // A fixed time keeps the headers independent of when the test runs.
        archive_entry_set_mtime(entry.get(), 1'700'000'000, 0);
        // Runs before the header is written, so that a link target set here gets into it.
        extra(entry.get());
        m_ok = archive_write_header(m_writer.get(), entry.get()) == ARCHIVE_OK && m_ok;
        if (!content.isEmpty()) {
            m_ok = archive_write_data(m_writer.get(), content.constData(), static_cast<size_t>(content.size()))
                    == content.size()
                && m_ok;
        }
        return *this;
    }

    std::unique_ptr<archive, decltype(&archive_write_free)> m_writer;
    QByteArray m_bytes;
    bool m_ok = true;
};

} // namespace stelvane::test

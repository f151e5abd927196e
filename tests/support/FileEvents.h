/*
 * Puts a recording layer between SQLite and its default file layer, and keeps one locked list of
 * events. The constructor registers an altered copy of the inner layer's table; open then gives
 * each file a method table that forwards to the inner file, with sync also adding an event.
 * SQLite's callbacks find the recorder through a static pointer, so connections opened through it
 * must be closed before it is destroyed. Removals enter the list through calls(); SQLite's own
 * deletes are forwarded without an event.
 */
#pragma once

#include "app/foundation/FileCalls.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// Notes, in the order they happen, every flush to the disk SQLite makes of a file ("sync
// <path>") and every removal through the file calls it hands out ("unlink <path>"), so a test
// can see that a store's commit reached the disk before a file that depended on it went. While
// it lives, SQLite opens every new connection through it (it is the default file layer); one at a
// time. Any thread.
namespace stelvane::test {

class FileEvents {
public:
    FileEvents()
        : m_inner(sqlite3_vfs_find(nullptr))
    {
        // Set before registration, because the callbacks dereference it without a check.
        s_current = this;
        // Entries not replaced below stay the inner layer's functions. The replaced ones pass
        // m_inner on, so the inner layer sees its own table and not our pAppData and size.
        m_vfs = *m_inner;
        m_vfs.zName = "stelvane-file-events";
        // SQLite allocates this many bytes per open file. With a File of 40 bytes and an inner
        // size of 120, it reserves 160 and the inner object starts at byte 40.
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_inner->szOsFile;
        m_vfs.pAppData = this;
        m_vfs.pNext = nullptr;
        m_vfs.xOpen = &FileEvents::open;
        m_vfs.xDelete = [](sqlite3_vfs*, const char* name, int syncFolder) {
            return s_current->m_inner->xDelete(s_current->m_inner, name, syncFolder);
        };
        m_vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* result) {
            return s_current->m_inner->xAccess(s_current->m_inner, name, flags, result);
        };
        m_vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
            return s_current->m_inner->xFullPathname(s_current->m_inner, name, size, out);
        };
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FileEvents()
    {
        sqlite3_vfs_unregister(&m_vfs);
        // Registering the inner layer again, with 1, makes it the default once more.
        sqlite3_vfs_register(m_inner, 1);
        s_current = nullptr;
    }
    // SQLite holds the address of m_vfs while it is registered, so the object must stay in place.
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    // The system's file calls, with each removal noted.
    FileCalls calls()
    {
        FileCalls calls;
        // Noted before the call, so a failed removal is listed too and the errno left by unlink
        // reaches the caller untouched. The lambda holds this, so the returned calls must not
        // outlive the recorder.
        calls.unlink = [this](const char* path) {
            note("unlink", path);
            return ::unlink(path);
        };
        return calls;
    }

    std::vector<std::string> events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_events.clear();
    }

    // The position of the first event at or after `from` whose text ends with `suffix`; the
    // number of events when there is none.
    static std::size_t find(const std::vector<std::string>& events, const std::string& suffix, std::size_t from = 0)
    {
        // `from` may be at most events.size(). The result counts from the start of the list: with
        // "sync /a/db" and "unlink /a/x", searching for "x" from 1 gives 1, and from 2 gives 2,
        // meaning none.
        const auto found = std::find_if(events.begin() + static_cast<std::ptrdiff_t>(from), events.end(),
            [&suffix](const std::string& event) { return event.ends_with(suffix); });
        return static_cast<std::size_t>(found - events.begin());
    }

private:
    // SQLite's file object for a file it opened through us: ours, then the inner layer's.
    struct File {
        // Must stay first: SQLite's pointer to it is cast to a File.
        sqlite3_file base;
        std::string path;

        sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    void note(const char* what, const char* path)
    {
        const std::lock_guard lock(m_mutex);
        m_events.push_back(std::string(what) + ' ' + (path ? path : ""));
    }

    static File* fileOf(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
    static sqlite3_file* inner(sqlite3_file* file) { return fileOf(file)->inner(); }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        // SQLite supplies raw memory, so the string has to be constructed in place. The name is
        // null for a temporary file, which gets an empty path.
        auto* ours = new (file) File{.base = {.pMethods = nullptr}, .path = name ? name : ""};
        const int result = s_current->m_inner->xOpen(s_current->m_inner, name, ours->inner(), flags, outFlags);
        if (result != SQLITE_OK || !ours->inner()->pMethods) {
            ours->~File();
            // A null table keeps SQLite from calling xClose, which would destroy the path a second
            // time.
            file->pMethods = nullptr;
            return result;
        }
        file->pMethods = &s_methods;
        return result;
    }

    static int close(sqlite3_file* file)
    {
        const int result = inner(file)->pMethods->xClose(inner(file));
        // SQLite frees the block as plain bytes, so the path's destructor must run here, after the
        // inner close.
        fileOf(file)->~File();
        return result;
    }

    static int sync(sqlite3_file* file, int flags)
    {
        // The event is added only after the inner sync returns, so a "sync" listed before an
        // "unlink" had finished by then. A failed sync is noted as well.
        const int result = inner(file)->pMethods->xSync(inner(file), flags);
        s_current->note("sync", fileOf(file)->path.c_str());
        return result;
    }

    static inline FileEvents* s_current = nullptr;
    // Version 3 announces the shared-memory calls that write-ahead logging uses and the
    // memory-mapping calls xFetch and xUnfetch. They are forwarded unchecked, so the inner file's
    // table must have them too.
    static inline const sqlite3_io_methods s_methods{
        .iVersion = 3,
        .xClose = &FileEvents::close,
        .xRead = [](sqlite3_file* f, void* data, int size,
                     sqlite3_int64 offset) { return inner(f)->pMethods->xRead(inner(f), data, size, offset); },
        .xWrite = [](sqlite3_file* f, const void* data, int size,
                      sqlite3_int64 offset) { return inner(f)->pMethods->xWrite(inner(f), data, size, offset); },
        .xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return inner(f)->pMethods->xTruncate(inner(f), size); },
        .xSync = &FileEvents::sync,
        .xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); },
        .xLock = [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xLock(inner(f), lock); },
        .xUnlock = [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xUnlock(inner(f), lock); },
        .xCheckReservedLock
        = [](sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); },
        .xFileControl
        = [](sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); },
        .xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); },
        .xDeviceCharacteristics = [](sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); },
        .xShmMap
        = [](sqlite3_file* f, int region, int size, int extend,
              void volatile** out) { return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, out); },
        .xShmLock = [](sqlite3_file* f, int offset, int count,
                        int flags) { return inner(f)->pMethods->xShmLock(inner(f), offset, count, flags); },
        .xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); },
        .xShmUnmap = [](sqlite3_file* f, int remove) { return inner(f)->pMethods->xShmUnmap(inner(f), remove); },
        .xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int size,
                      void** out) { return inner(f)->pMethods->xFetch(inner(f), offset, size, out); },
        .xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset,
                        void* page) { return inner(f)->pMethods->xUnfetch(inner(f), offset, page); },
    };

    sqlite3_vfs* m_inner;
    sqlite3_vfs m_vfs{};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

} // namespace stelvane::test

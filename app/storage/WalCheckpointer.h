#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace stelvane {

// Copies a WAL store's log back into its file on a thread of its own, through a connection of
// its own, so that a commit that fills the log does not wait for that copy and its two disk
// syncs. The thread starts with the first request; the destructor lets a running copy finish,
// then closes the connection (the last one closed also empties the log) and joins the thread.
class WalCheckpointer {
public:
    explicit WalCheckpointer(QString storeFile);
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;
    ~WalCheckpointer();

    // Any thread. Requests made while a copy runs ask for one more copy after it.
    void request();
    // Blocks until every request made so far has been served.
    void waitUntilIdle();

    // One copy now, on the calling thread, through a connection opened for it.
    static void checkpointNow(const QString& storeFile);

private:
    void run();

    const QString m_storeFile;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_served;
    quint64 m_requested = 0;
    quint64 m_done = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace stelvane

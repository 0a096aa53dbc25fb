#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A PostgreSQL server's socket seen through a socket of its own (in a folder of its own, the host name of
// the connections that go through it) that, once armed, cuts the connection at the reply that tells the
// client that a row it inserted (or rows it updated) is committed: the server has stored it, and the
// client learns only that the connection went away. Armed for a commit request, it cuts the connection as
// the client asks to commit, before the server hears of it: the server rolls the transaction back. Every
// other connection and reply passes unchanged.
class ReplyCuttingProxy {
public:
    enum class Change { kInsert, kUpdate, kCommitRequest };

    // The server's socket folder and port.
    ReplyCuttingProxy(const QString& serverFolder, int port);
    ~ReplyCuttingProxy();  // stops the thread and closes every connection
    ReplyCuttingProxy(const ReplyCuttingProxy&) = delete;
    ReplyCuttingProxy& operator=(const ReplyCuttingProxy&) = delete;

    bool IsValid() const { return m_listener >= 0; }
    QString Folder() const { return m_folder; }
    // The next committed change of that kind loses its reply (once).
    void Arm(Change change = Change::kInsert)
    {
        m_change = change;
        m_armed = true;
    }
    int CutCount() const { return m_cuts; }
    // While set, a new connection is closed as soon as it is made (the server out of reach); those open
    // go on.
    void RefuseNewConnections(bool refuse) { m_refusing = refuse; }

private:
    void Run();

    QString m_serverSocket;
    QString m_folder;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<Change> m_change{Change::kInsert};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<int> m_cuts{0};
    std::thread m_thread;
};

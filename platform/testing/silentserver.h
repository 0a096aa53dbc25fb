#pragma once

// A server on 127.0.0.1 that takes connections and never says a word: a listening socket that is never
// read, as an update server that hangs looks to its clients (the kernel completes their connections from
// its backlog). Closed when the object goes.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool IsListening() const { return m_socket >= 0; }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

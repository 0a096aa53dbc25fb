#pragma once

#include "dbparameters.h"
#include "event.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Watches, on a thread of its own, a database server that did not answer the engine's start: once it
// answers (a silent host reached again, a server that refused coming up), `answered` is called, on that
// thread, and the watch ends. The engine then starts again at once instead of at its link check's count,
// and the window's thread never waits for the server meanwhile. A server that answers from the first look
// is reported only when the engine's own try did not reach it (`unansweredBefore`): the server may have come
// back between that try and the watch's first look. After a start the watch itself brought, an answer from
// the first look is not reported: that start failed on something else, and starting again would only fail
// again.
// Only a server reached over a socket is watched; a catalog file of this computer has nothing to wait for.
class DatabaseAnswerWatch {
public:
    // How long one look waits for the server: a look begun while the host was silent is given up and made
    // anew, as a connection's opening that the host dropped is tried again only after seconds.
    static constexpr std::chrono::milliseconds kLook{2000};
    // The pause between two looks.
    static constexpr std::chrono::milliseconds kPause{500};

    DatabaseAnswerWatch(const DbParameters& parameters, const QString& serverName, bool unansweredBefore,
                        std::function<void()> answered);
    ~DatabaseAnswerWatch();  // stops the thread and joins it
    DatabaseAnswerWatch(const DatabaseAnswerWatch&) = delete;
    DatabaseAnswerWatch& operator=(const DatabaseAnswerWatch&) = delete;

    // Whether the catalog's backend is reached over a socket, and so is watched.
    static bool Watches(const DbParameters& parameters);

private:
    void Run();

    const DbParameters m_parameters;
    const QString m_serverName;
    const bool m_unansweredBefore;
    const std::function<void()> m_answered;
    Event m_stop{Event::Reset::Manual};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

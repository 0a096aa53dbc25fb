#pragma once

#include "gatewaylink.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace lodgix {

class CInternetGateway;

// Deletes access users from the gateway on a thread of its own, for a window that ends while a user it
// made is still on the gateway: the window goes at once and the tries go on without it. One per process;
// at the program's end the try under way is cancelled and the thread joined.
class GatewayUserRemover {
public:
    static GatewayUserRemover& Instance();

    GatewayUserRemover() = default;
    ~GatewayUserRemover();
    GatewayUserRemover(const GatewayUserRemover&) = delete;
    GatewayUserRemover& operator=(const GatewayUserRemover&) = delete;

    // Queues the deletion of the user with `code`; returns at once.
    void RemoveLater(const GatewayLink& link, const QString& code);

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<GatewayLink, QString>> m_queue;
    bool m_stopping = false;
    CInternetGateway* m_current = nullptr;  // the deletion under way, cancelled at the end
    std::thread m_thread;
};

}  // namespace lodgix
